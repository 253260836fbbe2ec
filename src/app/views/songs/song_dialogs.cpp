/*
 * Opens the song information and tag-editing dialogs through one helper, which passes the song to
 * QML as the property "song"; only the content URL differs.
 */
#include "views/songs/song_dialogs.h"

#include "playback/song_handle.h"
#include "shell/dialogs.h"

#include <QVariantMap>

namespace vestrel {

namespace {

QCoro::Task<std::optional<QVariant>> showSongDialog(QUrl content, SongPtr song) {
    QVariantMap properties{{QStringLiteral("song"), QVariant::fromValue(SongHandle(std::move(song)))}};
    std::optional<QVariant> result = co_await showAnimationDialog(content, properties);
    co_return result;
}

}  // namespace

// Not a coroutine itself: it hands on the helper's task, whose frame owns the URL and song.
QCoro::Task<std::optional<QVariant>> showSongInfo(SongPtr song) {
    return showSongDialog(kSongInfoContent, std::move(song));
}

QCoro::Task<std::optional<QVariant>> showEditMetadata(SongPtr song) {
    return showSongDialog(kEditMetadataContent, std::move(song));
}

}  // namespace vestrel
