#pragma once
// The rows of a song list page: the displayed songs of a `SongListController`, with their
// display texts and selection flags. The rows share the controller's displayed list (no copy
// of their own); a new displayed list updates the rows in place (changed values, rows added
// or removed at the end), so the view keeps its scroll position and builds only what shows.

#include "songs/song.h"
#include "songs/song_changes.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QAbstractListModel>

#include <functional>

namespace vestrel {

class SongListRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the song list controller")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        SongRole = Qt::UserRole + 1,  // a SongHandle
        IdRole,
        TitleRole,
        ArtistRole,
        AlbumRole,
        DurationTextRole,
        SelectedRole,
        PictureRole,  // a CoverPictureHandle
        FavoriteRole,
        PlayCountRole,
    };
    Q_ENUM(Role)

    using SelectedTest = std::function<bool(const SongPtr&)>;

    explicit SongListRowsModel(SelectedTest isSelected, QObject* parent = nullptr);

    // The roles a change of a song touches.
    static QList<int> rolesOf(SongChanges what);

    // Shows `songs` (shared, not copied).
    void setSongs(const SongList& songs);
    // Rows `first`..`last` have new selection flags.
    void selectionChanged(int first, int last);
    void rowsChanged(int first, int last, const QList<int>& roles);
    // Moves one row, as the displayed list already did.
    void moveRow(int from, int to, const SongList& songs);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    // Rows of a changed song redraw: edits, stars and play counts made anywhere.
    void songsChanged(const ChangedSongs& songs, SongChanges what);

    SongList m_songs;
    SelectedTest m_isSelected;
};

}  // namespace vestrel
