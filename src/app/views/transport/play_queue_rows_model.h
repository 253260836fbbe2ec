#pragma once
// The rows of the play-queue views: the engine's queue in order, with each entry's texts,
// picture, whether it holds the current song (the same object) and whether it is
// selected. The queue controller tells it about its own edits (moves and removals are
// reported row by row); any other change of the queue redraws all rows.

#include "songs/song.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QAbstractListModel>

#include <functional>

namespace vestrel {

class PlayQueueRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        SongRole = Qt::UserRole + 1,  // a SongHandle
        TitleRole,
        SubtitleRole,  // display artist " - " display album
        DurationTextRole,
        PictureRole,  // a CoverPictureHandle
        CurrentRole,
        SelectedRole,
    };
    Q_ENUM(Role)

    using SelectedTest = std::function<bool(int row)>;
    explicit PlayQueueRowsModel(SelectedTest isSelected, QObject* parent = nullptr);

    // A new queue: all rows redrawn.
    void resetTo(const SongList& songs);
    void moveRow(int from, int to, const SongList& songs);
    // The rows at `rows` (valid, unique, last first) left the queue, which is now `songs`;
    // anything else redraws all rows.
    void removeRows(const QList<int>& rows, const SongList& songs);
    void setCurrentSong(const SongPtr& song);
    void selectionChanged();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    void allRowsChanged(int role);

    SongList m_songs;
    SongPtr m_current;
    SelectedTest m_isSelected;
};

}  // namespace vestrel
