/*
 * Shows a list of shared song records to Qt views through a private snapshot of the pointers.
 * refresh compares the snapshot with the getter's current list by pointer identity and emits the
 * smallest matching signal: an insertion, a data change or a reset. data reads through the
 * pointers, so an edited record has its new values at once and the view just needs a signal to ask
 * for them.
 */
#include "library/song_list_model.h"

#include "core/path_utils.h"
#include "songs/metadata_utils.h"
#include "songs/song_changes.h"

#include <algorithm>

namespace vestrel {

SongListModel::SongListModel(QObject* parent) : QAbstractListModel(parent) {
    // Translates the kinds of change into the roles whose text depends on them. With this as the
    // context object, Qt drops the connection when the model is destroyed.
    connect(&songChangeBus(), &SongChangeBus::songsChanged, this, [this](const ChangedSongs& songs, SongChanges what) {
        QList<int> roles;
        if (what & SongChange::tags)
            roles << Qt::DisplayRole << TitleRole << ArtistRole << AlbumRole << AlbumArtistRole << GenreRole;
        if (what & SongChange::plays)
            roles << PlayCountRole;
        signalRowsOf(*this, m_songs, songs, roles);
    });
}

void SongListModel::setSource(ListGetter getter, ValueNotifier* updateNotifier) {
    // The old notifier goes first, or its changes would go on refreshing a model that now shows
    // another list. With a null notifier the list is read once, by the refresh below.
    QObject::disconnect(m_connection);
    m_getter = std::move(getter);
    if (updateNotifier)
        m_connection = connect(updateNotifier, &ValueNotifier::changed, this, &SongListModel::refresh);
    refresh();
}

void SongListModel::refresh() {
    static const SongList none;
    // Both branches are references, so no list is copied here. Without a getter the model compares
    // against an empty list and so clears itself.
    const SongList& list = m_getter ? m_getter() : none;
    const qsizetype before = m_songs.size();
    // The rows are copies of the list's pointers, never a shared copy of the list: the
    // owner appends to its list all along (a sync), and a shared copy would make every
    // append copy the whole list.
    if (list.size() >= before && std::equal(m_songs.cbegin(), m_songs.cend(), list.cbegin())) {
        // The old rows are an exact prefix of the list. With 3 rows before and 5 now, rows 3 to 4
        // are announced as inserted, and the view keeps its scroll position and selection.
        if (list.size() > before) {
            // Only appended: publish the new rows.
            beginInsertRows({}, int(before), int(list.size() - 1));
            for (qsizetype i = before; i < list.size(); ++i)
                m_songs.append(list[i]);
            endInsertRows();
            emit countChanged();
        } else if (before > 0) {
            emit dataChanged(index(0), index(int(before - 1)));  // the records themselves changed
        }
        return;
    }
    beginResetModel();
    m_songs = SongList(list.cbegin(), list.cend());
    endResetModel();
    // A reordered or replaced list of the same length resets the rows but leaves the count
    // property alone.
    if (before != m_songs.size())
        emit countChanged();
}

int SongListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_songs.size()); }

SongPtr SongListModel::songAt(int row) const { return row >= 0 && row < m_songs.size() ? m_songs[row] : nullptr; }

QVariant SongListModel::data(const QModelIndex& index, int role) const {
    // An invalid index has row -1, which songAt answers with null, so no separate check is needed.
    const SongPtr song = songAt(index.row());
    if (!song || index.parent().isValid())
        return {};
    switch (role) {
        case IdRole:
            return song->id;
        case Qt::DisplayRole:
        case TitleRole:
            return getTitle(song);
        case ArtistRole:
            return getArtist(song);
        case AlbumRole:
            return getAlbum(song);
        case AlbumArtistRole:
            return getAlbumArtist(*song);
        case GenreRole:
            return getGenre(*song);
        case DurationRole:
            return qint64(getDuration(song).count());
        case DurationTextRole:
            return formatDuration(getDuration(song));
        case PlayCountRole:
            return song->playCount;
        default:
            return {};
    }
}

// Replaces the base class's map, so QML delegates see just these names.
QHash<int, QByteArray> SongListModel::roleNames() const {
    return {
        {IdRole, "songId"},
        {TitleRole, "title"},
        {ArtistRole, "artist"},
        {AlbumRole, "album"},
        {AlbumArtistRole, "albumArtist"},
        {GenreRole, "genre"},
        {DurationRole, "duration"},
        {DurationTextRole, "durationText"},
        {PlayCountRole, "playCount"},
    };
}

}  // namespace vestrel
