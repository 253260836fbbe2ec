#include "library/song_list_model.h"

#include "songs/metadata_utils.h"
#include "core/path_utils.h"

namespace vestrel {

SongListModel::SongListModel(QObject* parent) : QAbstractListModel(parent) {}

void SongListModel::setSource(ListGetter getter, ValueNotifier* updateNotifier) {
    QObject::disconnect(m_connection);
    m_getter = std::move(getter);
    if (updateNotifier)
        m_connection = connect(updateNotifier, &ValueNotifier::changed, this, &SongListModel::refresh);
    refresh();
}

void SongListModel::refresh() {
    const qsizetype before = m_songs.size();
    beginResetModel();
    m_songs = m_getter ? m_getter() : SongList();
    endResetModel();
    if (before != m_songs.size())
        emit countChanged();
}

int SongListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_songs.size());
}

SongPtr SongListModel::songAt(int row) const {
    return row >= 0 && row < m_songs.size() ? m_songs[row] : nullptr;
}

QVariant SongListModel::data(const QModelIndex& index, int role) const {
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
