/*
 * Presents one flat list of songs to a view and announces each change in the narrowest form it
 * can, so that rows stay put. Three sources drive it: a whole new list, a single moved row, and
 * song edits arriving over the shared change bus. Texts, covers and stars are read from the song
 * whenever the view asks, and the selected flag comes from a callback. Nothing is cached here, so
 * a changed value shows only once a signal names its row and role.
 */
#include "views/songs/song_list_rows_model.h"

#include "core/path_utils.h"
#include "playback/song_handle.h"
#include "songs/cover_picture_handle.h"
#include "songs/metadata_utils.h"
#include "songs/song_changes.h"

namespace vestrel {

SongListRowsModel::SongListRowsModel(SelectedTest isSelected, QObject* parent)
    : QAbstractListModel(parent), m_isSelected(std::move(isSelected)) {
    // Passing `this` as the receiver lets Qt drop the connection when the model is destroyed.
    connect(&songChangeBus(), &SongChangeBus::songsChanged, this, &SongListRowsModel::songsChanged);
}

// The flags combine: tags with plays gives the five text roles plus PlayCountRole. DisplayRole
// goes along with TitleRole because data() answers both with the title.
QList<int> SongListRowsModel::rolesOf(SongChanges what) {
    QList<int> roles;
    if (what & SongChange::tags)
        roles << Qt::DisplayRole << TitleRole << ArtistRole << AlbumRole << DurationTextRole;
    if (what & SongChange::picture)
        roles << PictureRole;
    if (what & SongChange::favorite)
        roles << FavoriteRole;
    if (what & SongChange::plays)
        roles << PlayCountRole;
    return roles;
}

void SongListRowsModel::songsChanged(const ChangedSongs& songs, SongChanges what) {
    signalRowsOf(*this, m_songs, songs, rolesOf(what));
}

void SongListRowsModel::setSongs(const SongList& songs) {
    // The rows in common change in place and the difference is inserted or removed at the
    // end. The rows in common take their new songs on their own, after the surplus rows are
    // removed or before the new ones are inserted: an insert or a removal never changes the
    // rows that stay.
    const int oldCount = int(m_songs.size());
    const int newCount = int(songs.size());
    const int common = std::min(oldCount, newCount);
    if (newCount < oldCount) {
        beginRemoveRows({}, newCount, oldCount - 1);
        m_songs.resize(newCount);
        endRemoveRows();
    }
    m_songs = newCount > oldCount ? songs.first(oldCount) : songs;
    if (common > 0)
        emit dataChanged(index(0), index(common - 1));
    if (newCount > oldCount) {
        beginInsertRows({}, oldCount, newCount - 1);
        m_songs = songs;
        endInsertRows();
    }
    if (newCount != oldCount)
        emit countChanged();
}

void SongListRowsModel::selectionChanged(int first, int last) { rowsChanged(first, last, {SelectedRole}); }

// Out-of-range bounds are clamped: with 10 rows, -2..15 becomes 0..9. On an empty list last
// becomes -1, so nothing is emitted.
void SongListRowsModel::rowsChanged(int first, int last, const QList<int>& roles) {
    first = std::max(first, 0);
    last = std::min(last, int(m_songs.size()) - 1);
    if (first <= last)
        emit dataChanged(index(first), index(last), roles);
}

// `songs` must be the current list with just this one move applied. Moving row 1 to 3 passes 4 to
// Qt, since the row still counts at its old place; moving 3 to 1 passes 1. Qt rejects a move onto
// itself, hence the early return.
void SongListRowsModel::moveRow(int from, int to, const SongList& songs) {
    if (from == to)
        return;
    // Qt asks for the row the moved one lands before.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    m_songs = songs;
    endMoveRows();
}

int SongListRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_songs.size()); }

QVariant SongListRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_songs.size())
        return {};
    const SongPtr& song = m_songs.at(index.row());
    switch (role) {
        case SongRole:
            return QVariant::fromValue(SongHandle(song));
        case IdRole:
            return song->id;
        case Qt::DisplayRole:
        case TitleRole:
            return getTitle(song);
        case ArtistRole:
            return getArtist(song);
        case AlbumRole:
            return getAlbum(song);
        case DurationTextRole:
            return formatDuration(getDuration(song));
        case SelectedRole:
            // An empty callback reads as not selected.
            return m_isSelected && m_isSelected(song);
        case PictureRole:
            return QVariant::fromValue(CoverPictureHandle(song->picture()));
        case FavoriteRole:
            return song->favoriteNotifier().value();
        case PlayCountRole:
            return song->playCount;
        default:
            return {};
    }
}

QHash<int, QByteArray> SongListRowsModel::roleNames() const {
    return {
        {SongRole, "song"},           {IdRole, "songId"},       {TitleRole, "title"},
        {ArtistRole, "artist"},       {AlbumRole, "album"},     {DurationTextRole, "durationText"},
        {SelectedRole, "selected"},   {PictureRole, "picture"}, {FavoriteRole, "favorite"},
        {PlayCountRole, "playCount"},
    };
}

}  // namespace vestrel
