#pragma once
// Connects the colour manager and the picture loading to the parts below that call them:
// the picture records forget their keys through the scheduler, the library clears the
// scheduler and the decoded images, the loader and the settings update the colours.

namespace vestrel {

// Fills the hook slots; calling it again changes nothing.
void installColorsAndPictures();

}  // namespace vestrel
