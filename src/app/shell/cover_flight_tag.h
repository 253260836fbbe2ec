#pragma once
// The tag that pairs a cover in a list (a home card, a folder row, a collection cell) with
// the header cover of the page it opens, so that the cover flies from one to the other and
// back when the page closes.

#include "songs/cover_picture.h"

#include <QString>

namespace vestrel {

// The picture's key (empty without a picture), the key of the root the page opens on, and
// the page's title, joined without separators.
QString coverFlightTag(const CoverPicturePtr& picture, const QString& rootKey, const QString& title);

}  // namespace vestrel
