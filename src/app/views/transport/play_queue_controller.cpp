/*
 * Turns clicks and menu choices into commands to the engine, and keeps the selection mask and the
 * rows model in step with the queue. Changes come back through the notifier to queueChanged(),
 * which rebuilds the mask and normally resets the rows. moveEntry() and removeEntries() raise
 * m_inOwnEdit around their command, so that reset is skipped and the rows hear of the exact change
 * afterwards. The services must have arrived before the queue is touched. Work that waits, and the
 * menu actions, can outlast the controller, so what they need later is held apart from it or
 * behind a QPointer.
 */
#include "views/transport/play_queue_controller.h"

#include "core/logger.h"
#include "playback/keyboard_handler.h"
#include "shell/icon_glyph.h"
#include "shell/l10n.h"
#include "shell/song_options.h"
#include "views/transport/transport_layer.h"
#include "views/view_dialogs.h"

#include <QPointer>

#include <algorithm>

namespace vestrel {

namespace {
using T = AppLocalizations::Text;
const AppLocalizations& texts() { return L10n::instance().table(); }

PlayQueueMenuEntry menuEntry(T text, IconGlyph icon, std::function<void()> action) {
    return {AppLocalizations::keyOf(text),
            MenuItem{.icon = icon, .text = texts().text(text), .onTap = std::move(action)}};
}
}  // namespace

PlayQueueController::PlayQueueController(QObject* parent)
    : QObject(parent), m_rows([this](int row) { return isSelected(row); }) {}

// The virtual call in the constructor runs this class's own receiveServices(). The selection test
// captures `this`, which is sound because m_rows is a member and goes with the controller.
PlayQueueController::PlayQueueController(Services& services, QObject* parent)
    : QObject(parent), ServicesReceiver(services), m_rows([this](int row) { return isSelected(row); }) {
    receiveServices();
}

void PlayQueueController::receiveServices() {
    engine().playQueueNotifier().listen(this, [this] { queueChanged(); });
    engine().currentSongNotifier().listen(this,
                                          [this] { m_rows.setCurrentSong(engine().currentSongNotifier().value()); });
    // A new play mode reorders the queue: redraw and show the current entry.
    engine().playModeNotifier().listen(this, [this] { emit jumpRequested(); });
    // The listeners serve later changes; the song and queue that exist already are read here. The
    // mask needs one entry per queue row, since isSelected() and clickRow() ignore rows beyond its
    // end.
    m_rows.setCurrentSong(engine().currentSongNotifier().value());
    m_rows.resetTo(engine().playQueue());
    m_selected = QList<bool>(engine().playQueue().size(), false);
}

void PlayQueueController::queueChanged() {
    // In an own edit the rows must keep the old order until the report: after a reset here, the
    // report would describe a change the rows already contain.
    if (!m_inOwnEdit)
        m_rows.resetTo(engine().playQueue());
    m_selected = QList<bool>(engine().playQueue().size(), false);
    m_anchor = 0;
    emit selectionChanged();
}

// The flag covers `edit` alone, so the queue's notification has to arrive before `edit` returns.
// `report` then updates the rows from the old order to the new one.
void PlayQueueController::ownEdit(const std::function<void()>& edit, const std::function<void()>& report) {
    m_inOwnEdit = true;
    edit();
    m_inOwnEdit = false;
    report();
}

QList<int> PlayQueueController::selectedRows() const {
    QList<int> rows;
    for (int row = 0; row < m_selected.size(); ++row)
        if (m_selected.at(row))
            rows.append(row);
    return rows;
}

QCoro::Task<> PlayQueueController::playEntry(int row) { co_await engine().playAt(row); }

void PlayQueueController::moveEntry(int from, int to) {
    const SongList& queue = engine().playQueue();
    const int size = int(queue.size());
    if (from < 0 || to < 0 || from >= size || to >= size || from == to)
        return;
    // `queue` is read again after the engine's move and must show the new order by then, so it has
    // to be a reference to the engine's list, not a copy.
    ownEdit([&] { engine().moveEntry(from, to); }, [&] { m_rows.moveRow(from, to, queue); });
}

QCoro::Task<> PlayQueueController::removeEntries(QList<int> rows) {
    const SongList& queue = engine().playQueue();
    const int size = int(queue.size());
    // With 6 entries, {2, 5, 2, -1, 9} becomes {5, 2}: rows out of range go first, then sorting
    // brings duplicates together for unique(). The highest row comes first because removing it
    // leaves the lower indexes valid.
    rows.removeIf([size](int row) { return row < 0 || row >= size; });
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.isEmpty())
        co_return;
    // Held in a local because engine() is reached through this controller, which may no longer
    // exist once the views have closed.
    PlaybackEngine& engine = this->engine();
    QPointer<PlayQueueController> self(this);
    if (rows.size() == size) {
        // The views over the queue close before it is cleared; this controller may go
        // with them.
        emit closeRequested();
        TransportLayer::instance().closeAll();
    }
    // Without the controller there are no rows to update; this branch uses only the coroutine's
    // own locals.
    if (!self) {
        co_await engine.removeEntries(rows);
        co_return;
    }
    // The queue changes before the engine's first wait; the rows follow it one by one.
    m_inOwnEdit = true;
    // The task runs up to its first suspension within this call, so the flag can drop and the rows
    // can be updated before the rest is awaited. No member is used after that await.
    QCoro::Task<> removal = engine.removeEntries(rows);
    m_inOwnEdit = false;
    m_rows.removeRows(rows, queue);
    co_await std::move(removal);
}

void PlayQueueController::removeSong(const SongHandle& song) {
    // An invalid handle and a song that has left the queue both end as -1, which leaves the queue
    // as it is.
    const qsizetype row = song.valid() ? engine().playQueue().indexOf(song.song()) : -1;
    if (row < 0) {
        logger().output(QStringLiteral("The queue no longer holds the song to remove"));
        return;
    }
    removeEntries({int(row)});
}

void PlayQueueController::reverse() {
    engine().reversePlayQueue();
    emit jumpRequested();
}

QCoro::Task<> PlayQueueController::clearQueue() {
    const QString title = texts().text(T::clear);
    // The dialog may stay open longer than this controller lives, so the guard and the engine
    // reference are taken before the wait.
    QPointer<PlayQueueController> self(this);
    PlaybackEngine& engine = this->engine();
    const bool confirmed = co_await confirmInDialog(services(), title);
    if (!confirmed)
        co_return;
    co_await engine.clear();
    TransportLayer::instance().closeAll();
    if (self)
        emit self->closeRequested();
}

void PlayQueueController::playNextSongs(const SongList& songs) {
    // If rows 1 and 4 are selected, the menu passes {song 4, song 1}; reversing gives the engine
    // {song 1, song 4}, so they play in queue order.
    engine().insertSongsNext(SongList(songs.crbegin(), songs.crend()));
}

void PlayQueueController::playNextSong(const SongHandle& song) {
    if (!song.valid() || !engine().playQueue().contains(song.song())) {
        logger().output(QStringLiteral("The queue no longer holds the song to play next"));
        return;
    }
    playNextSongs({song.song()});
}

double PlayQueueController::locateOffset(double rowExtent) const {
    // With a row extent of 64, index 5 gives 320; a negative index counts as 0.
    return std::max(0, engine().currentIndex()) * rowExtent;
}

void PlayQueueController::clearSelection() { std::fill(m_selected.begin(), m_selected.end(), false); }

// Ctrl is tested first, so Ctrl with Shift toggles. Shift replaces the whole selection but leaves
// the anchor: with anchor 2, Shift on row 5 selects 2 to 5, and Shift on row 0 then selects 0 to
// 2. The rows are told so they redraw, and the controller's own signal updates the count and
// anchor properties.
void PlayQueueController::clickRow(int row) {
    if (row < 0 || row >= m_selected.size())
        return;
    if (isCtrlHeld()) {
        m_selected[row] = !m_selected.at(row);
        m_anchor = row;
    } else if (isShiftHeld()) {
        const int low = std::min(m_anchor, row);
        const int high = std::max(m_anchor, row);
        for (int i = 0; i < m_selected.size(); ++i)
            m_selected[i] = i >= low && i <= high;
    } else {
        clearSelection();
        m_selected[row] = true;
        m_anchor = row;
    }
    m_rows.selectionChanged();
    emit selectionChanged();
}

void PlayQueueController::secondaryClickRow(int row) {
    if (row < 0 || row >= m_selected.size())
        return;
    // A row that is already selected keeps the whole selection, so the menu can act on several
    // songs.
    if (!m_selected.at(row)) {
        clearSelection();
        m_selected[row] = true;
        m_anchor = row;
        m_rows.selectionChanged();
        emit selectionChanged();
    }
    QList<MenuItem> items;
    for (PlayQueueMenuEntry& entry : contextMenuEntries())
        items.append(std::move(entry.item));
    NativeMenu::show(std::move(items));
}

SongList PlayQueueController::selectedSongsLastFirst() const {
    SongList songs;
    for (int row = int(m_selected.size()) - 1; row >= 0; --row)
        if (m_selected.at(row) && row < engine().playQueue().size())
            songs.append(engine().playQueue().at(row));
    return songs;
}

// Each action holds its own copy of the songs, so a later change of selection does not alter what
// an open menu acts on. The entry for song details exists only when exactly one song is selected.
QList<PlayQueueMenuEntry> PlayQueueController::contextMenuEntries() {
    const SongList songs = selectedSongsLastFirst();
    QPointer<PlayQueueController> self(this);
    // The menu may outlive the controller; the services stay.
    Services* const services = &this->services();
    QList<PlayQueueMenuEntry> entries;
    entries.append(menuEntry(T::addToPlaylist, icons::playlistAddRounded(), [services, songs] {
        if (const auto& show = services->songScreens().showAddPlaylistDialog)
            show(songs);
    }));
    entries.append(menuEntry(T::playNext, icons::navigateNextRounded(), [self, songs] {
        if (self)
            self->playNextSongs(songs);
    }));
    if (songs.size() == 1) {
        entries.append(menuEntry(T::songInfo, icons::infoOutlineRounded(), [services, song = songs.first()] {
            if (const auto& show = services->songScreens().showSongInfo)
                show(song);
        }));
    }
    entries.append(menuEntry(T::remove, icons::closeRounded(), [self, songs] {
        if (!self)
            return;
        // The rows of the songs as the queue holds them now.
        QList<int> now;
        for (const SongPtr& song : songs)
            if (const qsizetype row = self->engine().playQueue().indexOf(song); row >= 0)
                now.append(int(row));
        self->removeEntries(now);
    }));
    return entries;
}

}  // namespace vestrel
