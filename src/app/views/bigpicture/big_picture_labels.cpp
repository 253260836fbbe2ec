/*
 * Builds shared card and page texts. A cover with key "k1" and the name "Blue" give "bigk1Blue";
 * without a cover the tag is "bigBlue".
 */
#include "views/bigpicture/big_picture_labels.h"

#include "shell/l10n.h"

namespace vestrel {

QString bigHeroTag(const CoverPicturePtr& picture, const QString& name) {
    return QStringLiteral("big") + (picture ? picture->key : QString()) + name;
}

CoverPicturePtr firstPictureOf(const SongList& songs) {
    return songs.isEmpty() ? nullptr : songs.constFirst()->picture();
}

QString playlistTitle(const Playlist& playlist) {
    return playlist.isFavorite ? L10n::instance().table().favorites() : playlist.name;
}

}  // namespace vestrel
