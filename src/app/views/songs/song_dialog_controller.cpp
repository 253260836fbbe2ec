/*
 * Holds the song a dialog shows and works out the dialog's sizes. Songs set from C++ and from QML
 * both pass through setSong, and the width and cover size both rest on the one test in
 * isSmallWindow.
 */
#include "views/songs/song_dialog_controller.h"

#include "playback/song_handle.h"
#include "songs/cover_picture_handle.h"

#include <algorithm>

namespace vestrel {

QSizeF songDialogSize(QSizeF window) {
    const bool small = SongDialogController::isSmallWindow(window.width(), window.height());
    // The floor of 350 applies below a window height of 500: 400 would give 280, while 1000 gives
    // 700.
    return {small ? 300.0 : 400.0, std::max(350.0, window.height() * 0.7)};
}

qreal songDialogCoverSize(QSizeF window) {
    return SongDialogController::isSmallWindow(window.width(), window.height()) ? 150 : 180;
}

void SongDialogController::setSong(SongPtr song) {
    if (song == m_song)
        return;
    m_song = std::move(song);
    // The subclass updates its state first, so bindings woken by songChanged do not read the
    // previous song's data.
    songSet();
    emit songChanged();
}

QVariant SongDialogController::songVariant() const { return QVariant::fromValue(SongHandle(m_song)); }

void SongDialogController::setSongVariant(const QVariant& value) {
    // Anything that is not a SongHandle clears the song.
    setSong(value.canConvert<SongHandle>() ? value.value<SongHandle>().song() : nullptr);
}

QVariant SongDialogController::picture() const {
    return QVariant::fromValue(CoverPictureHandle(m_song ? m_song->picture() : nullptr));
}

bool SongDialogController::isSmallWindow(qreal width, qreal height) {
    return std::min(width, height) < kSmallWindowSide;
}

QSizeF SongDialogController::dialogSize(qreal windowWidth, qreal windowHeight) {
    return songDialogSize({windowWidth, windowHeight});
}

qreal SongDialogController::coverSize(qreal windowWidth, qreal windowHeight) {
    return songDialogCoverSize({windowWidth, windowHeight});
}

}  // namespace vestrel
