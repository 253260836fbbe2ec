/*
 * Keeps its own copy of the queue and turns each change into the model signals the views need, as
 * narrowly as it can. Moves and removals arrive with both the row numbers and the resulting queue;
 * if the two cannot be matched, the model falls back to resetTo(). The selection is not stored
 * here: data() asks the test given at construction, so selectionChanged() has to be called after
 * the selection has changed.
 */
#include "views/transport/play_queue_rows_model.h"

#include "core/path_utils.h"
#include "playback/song_handle.h"
#include "songs/cover_picture_handle.h"
#include "songs/metadata_utils.h"
#include "songs/song_changes.h"

#include <algorithm>

namespace vestrel {

PlayQueueRowsModel::PlayQueueRowsModel(SelectedTest isSelected, QObject* parent)
    : QAbstractListModel(parent), m_isSelected(std::move(isSelected)) {
    // Edits made anywhere redraw the rows of that song.
    connect(&songChangeBus(), &SongChangeBus::songsChanged, this, [this](const ChangedSongs& songs, SongChanges what) {
        // The two flags can come together, and then both groups of roles are redrawn. DisplayRole
        // goes with TitleRole because data() returns the same text for both.
        QList<int> roles;
        if (what & SongChange::tags)
            roles << Qt::DisplayRole << TitleRole << SubtitleRole << DurationTextRole;
        if (what & SongChange::picture)
            roles << PictureRole;
        signalRowsOf(*this, m_songs, songs, roles);
    });
}

void PlayQueueRowsModel::resetTo(const SongList& songs) {
    // Compared before m_songs is replaced; afterwards the old size is lost.
    const bool countChanges = songs.size() != m_songs.size();
    beginResetModel();
    m_songs = songs;
    endResetModel();
    if (countChanges)
        emit countChanged();
}

// In A B C D, moving 0 to 2 gives B C A D, and Qt is told destination 3, the gap before D. Moving
// 2 to 0 keeps destination 0. Equal rows must not reach beginMoveRows(), which refuses a move onto
// itself.
void PlayQueueRowsModel::moveRow(int from, int to, const SongList& songs) {
    if (from == to || from < 0 || to < 0 || from >= m_songs.size() || to >= m_songs.size()) {
        resetTo(songs);
        return;
    }
    // Qt counts the destination before the move; the queue counts it after.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    m_songs = songs;
    endMoveRows();
}

void PlayQueueRowsModel::removeRows(const QList<int>& rows, const SongList& songs) {
    // greater_equal makes equal neighbours count as unsorted, so a repeated row fails here as
    // well. The checks on the first and last row then cover the range of all between them.
    // Removing {3, 1} from 5 rows also requires a new queue of 3.
    const bool lastFirst = std::is_sorted(rows.begin(), rows.end(), std::greater_equal<int>());
    if (!lastFirst || rows.isEmpty() || rows.first() >= m_songs.size() || rows.last() < 0 ||
        songs.size() != m_songs.size() - rows.size()) {
        resetTo(songs);
        return;
    }
    for (const int row : rows) {
        beginRemoveRows({}, row, row);
        m_songs.removeAt(row);
        endRemoveRows();
    }
    // The sizes already agree here, so this reset does not emit countChanged() itself; the line
    // below reports the new count in both cases.
    if (m_songs != songs)
        resetTo(songs);
    emit countChanged();
}

void PlayQueueRowsModel::setCurrentSong(const SongPtr& song) {
    if (song == m_current)
        return;
    // Only the rows of the song left and of the new one change.
    const SongPtr before = m_current;
    // Stored before the signal, because views answer it by reading CurrentRole, which compares
    // with m_current.
    m_current = song;
    SongList changed;
    if (before)
        changed.append(before);
    if (song)
        changed.append(song);
    signalRowsOf(*this, m_songs, {changed, false}, {CurrentRole});
}

void PlayQueueRowsModel::selectionChanged() { allRowsChanged(SelectedRole); }

void PlayQueueRowsModel::allRowsChanged(int role) {
    // An empty list has no first or last index to span.
    if (!m_songs.isEmpty())
        emit dataChanged(index(0), index(int(m_songs.size()) - 1), {role});
}

int PlayQueueRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_songs.size()); }

QVariant PlayQueueRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_songs.size())
        return {};
    const SongPtr& song = m_songs.at(index.row());
    switch (role) {
        case SongRole:
            return QVariant::fromValue(SongHandle(song));
        case Qt::DisplayRole:
        case TitleRole:
            return getTitle(song);
        case SubtitleRole:
            return getArtist(song) + QStringLiteral(" - ") + getAlbum(song);
        case DurationTextRole:
            return formatDuration(getDuration(song));
        case PictureRole:
            return QVariant::fromValue(CoverPictureHandle(song->picture()));
        case CurrentRole:
            return song == m_current;
        case SelectedRole:
            return m_isSelected && m_isSelected(index.row());
        default:
            return {};
    }
}

// Replaces the base class's names, so delegates reach the title as "title" and DisplayRole has no
// name of its own.
QHash<int, QByteArray> PlayQueueRowsModel::roleNames() const {
    return {{SongRole, "song"},         {TitleRole, "title"},
            {SubtitleRole, "subtitle"}, {DurationTextRole, "durationText"},
            {PictureRole, "picture"},   {CurrentRole, "isCurrent"},
            {SelectedRole, "selected"}};
}

}  // namespace vestrel
