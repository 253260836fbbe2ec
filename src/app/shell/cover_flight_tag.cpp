/*
 * Concatenates its parts; without a picture, "k" and "T" give "kT".
 */
#include "shell/cover_flight_tag.h"

namespace vestrel {

QString coverFlightTag(const CoverPicturePtr& picture, const QString& rootKey, const QString& title) {
    return (picture ? picture->key : QString()) + rootKey + title;
}

}  // namespace vestrel
