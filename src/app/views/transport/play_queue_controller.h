#pragma once
// The rules of the play-queue sheet and page: playing an entry, reordering and removing
// entries with the current index fixed around them, reversing and clearing the queue,
// the page's multi-selection (plain, Ctrl and Shift clicks) and its right-click menu.
// The views change the queue through the engine's queue commands.
//
// The selection is rebuilt (nothing selected, anchor 0) whenever the queue changes, by
// whatever path, so it never refers to a position the queue no longer has; actions on
// one entry find its song in the queue again when they run.

#include "playback/playback_engine.h"
#include "playback/song_handle.h"
#include "shell/native_menu.h"
#include "views/transport/play_queue_rows_model.h"
#include "views/view_services.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>

namespace vestrel {

struct PlayQueueMenuEntry {
    QString key;
    MenuItem item;
};

class PlayQueueController : public QObject, public ServicesReceiver {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(vestrel::PlayQueueRowsModel* rows READ rows CONSTANT)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(int anchor READ anchor NOTIFY selectionChanged)

public:
    // QML makes it with no services; C++ hands them over.
    explicit PlayQueueController(QObject* parent = nullptr);
    explicit PlayQueueController(Services& services, QObject* parent = nullptr);

    PlaybackEngine& engine() const { return services().engine(); }
    PlayQueueRowsModel* rows() { return &m_rows; }
    bool isSelected(int row) const { return row >= 0 && row < m_selected.size() && m_selected.at(row); }
    int selectedCount() const { return int(m_selected.count(true)); }
    QList<int> selectedRows() const;
    int anchor() const { return m_anchor; }

    // Plays the entry from its start, also when it is the current one.
    QCoro::Task<> playEntry(int row);
    Q_INVOKABLE void playRow(int row) { playEntry(row); }
    Q_INVOKABLE void moveEntry(int from, int to);
    // Removes the entries at `rows` (any order); removing them all closes the views
    // first.
    QCoro::Task<> removeEntries(QList<int> rows);
    Q_INVOKABLE void removeSong(const vestrel::SongHandle& song);
    Q_INVOKABLE void removeSelected() { removeEntries(selectedRows()); }
    Q_INVOKABLE void reverse();
    // Asks first; only on yes the queue is cleared and the views close.
    QCoro::Task<> clearQueue();
    Q_INVOKABLE void askToClear() { clearQueue(); }
    // Each song in turn goes right after the current entry, so they end up there in the
    // reverse of the given order (the menu gives the selection last first).
    void playNextSongs(const SongList& songs);
    Q_INVOKABLE void playNextSong(const vestrel::SongHandle& song);
    // Where the list scrolls to show the current entry at its top (0 without one).
    Q_INVOKABLE double locateOffset(double rowExtent) const;

    // Page clicks: plain, Ctrl (toggle) or Shift (range from the anchor). Never plays.
    Q_INVOKABLE void clickRow(int row);
    // Right click: an unselected row becomes the only selection; then the menu shows.
    Q_INVOKABLE void secondaryClickRow(int row);
    // The right-click menu over the current selection.
    QList<PlayQueueMenuEntry> contextMenuEntries();

signals:
    void selectionChanged();
    // Redraw with the current entry at the top of the list.
    void jumpRequested();
    // The queue became empty: every view over it closes.
    void closeRequested();

private:
    void receiveServices() override;
    void queueChanged();
    void clearSelection();
    // Runs an edit of the queue whose row changes `report` tells the rows itself.
    void ownEdit(const std::function<void()>& edit, const std::function<void()>& report);
    SongList selectedSongsLastFirst() const;

    PlayQueueRowsModel m_rows;
    QList<bool> m_selected;
    int m_anchor = 0;
    bool m_inOwnEdit = false;
};

}  // namespace vestrel
