#pragma once
// The interface font the user chose in the font picker: every text of the program is drawn
// in it, the texts already on screen as well as those made later. An empty choice is the
// font the program started with.

#include <QString>

namespace vestrel {

// Makes `family` the font of the program now (empty: the starting font back). Texts that
// chose a family of their own (icon fonts, font previews) keep it.
void applyFontFamily(const QString& family);
// Applies the stored choice now and every later one as it is made; once per run.
void followFontFamily();

}  // namespace vestrel
