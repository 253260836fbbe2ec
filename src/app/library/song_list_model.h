#pragma once
// A song list for QML: one row per record, roles for the display values. It reads the
// list it was given whenever the list's update counter changes: rows appended since the
// last look are inserted, an unchanged list refreshes its rows' values, any other change
// resets the model. A change of a song published on the song-change bus redraws its rows.

#include "core/value_notifier.h"
#include "songs/song.h"

#include <QAbstractListModel>

#include <functional>

namespace vestrel {

class SongListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        ArtistRole,
        AlbumRole,
        AlbumArtistRole,
        GenreRole,
        DurationRole,      // milliseconds
        DurationTextRole,  // "mm:ss"
        PlayCountRole,
    };
    Q_ENUM(Role)

    using ListGetter = std::function<const SongList&()>;

    explicit SongListModel(QObject* parent = nullptr);

    // Shows the list that `getter` returns, reset on every change of `updateNotifier`.
    void setSource(ListGetter getter, ValueNotifier* updateNotifier);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    SongPtr songAt(int row) const;

signals:
    void countChanged();

private:
    void refresh();

    ListGetter m_getter;
    SongList m_songs;  // the rows: a copy of the pointers, never sharing the owner's list
    QMetaObject::Connection m_connection;
};

}  // namespace vestrel
