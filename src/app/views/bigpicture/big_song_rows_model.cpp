/*
 * Serves a song list to QML as model rows and keeps those rows current. setSongs swaps the whole
 * list under a model reset, while appendSongs adds rows at the end and leaves the others alone.
 * The constructor listens to the playback engine and the song change bus; a new current song or an
 * edited song turns into a signal for the rows concerned, and views then read the values again
 * through data(). The engine is held by reference, so it must outlive the model.
 */
#include "views/bigpicture/big_song_rows_model.h"

#include "core/path_utils.h"
#include "playback/playback_engine.h"
#include "playback/song_handle.h"
#include "shell/song_options.h"
#include "songs/cover_picture_handle.h"
#include "songs/metadata_utils.h"
#include "songs/song_changes.h"

namespace vestrel {

BigSongRowsModel::BigSongRowsModel(const PlaybackEngine& engine, QObject* parent)
    : QAbstractListModel(parent), m_engine(engine) {
    // Read once up front, so the first change of song already knows which row to unmark.
    m_current = engine.currentSongNotifier().value();
    engine.currentSongNotifier().listen(this, [this] { currentSongChanged(); });
    engine.isPlayingNotifier().listen(this, [this] { emit playingChanged(); });
    connect(&songChangeBus(), &SongChangeBus::songsChanged, this, [this](const ChangedSongs& songs, SongChanges what) {
        QList<int> roles;
        if (what & SongChange::tags)
            roles << TitleRole << ArtistRole << AlbumRole << DurationTextRole << TrackTextRole;
        if (what & SongChange::picture)
            roles << PictureRole;
        if (what & SongChange::plays)
            roles << PlayCountRole;
        signalRowsOf(*this, m_songs, songs, roles);
    });
}

void BigSongRowsModel::setSongs(SongList songs) {
    beginResetModel();
    m_songs = std::move(songs);
    endResetModel();
    emit countChanged();
}

void BigSongRowsModel::appendSongs(const SongList& songs) {
    if (songs.isEmpty())
        return;
    // The last row is inclusive: adding 2 songs to 3 announces rows 3 to 4. An empty page would
    // give a range that ends before it starts, hence the early return.
    beginInsertRows(QModelIndex(), int(m_songs.size()), int(m_songs.size() + songs.size() - 1));
    m_songs.append(songs);
    endInsertRows();
    emit countChanged();
}

bool BigSongRowsModel::playing() const { return m_engine.isPlayingNotifier().value(); }

// Two rows can change here: the one losing the mark and the one gaining it. m_current is updated
// first because data() compares against it when the views read CurrentRole again.
void BigSongRowsModel::currentSongChanged() {
    const SongPtr before = m_current;
    m_current = m_engine.currentSongNotifier().value();
    SongList changed;
    if (before)
        changed.append(before);
    if (m_current && m_current != before)
        changed.append(m_current);
    signalRowsOf(*this, m_songs, {changed, false}, {CurrentRole});
}

int BigSongRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_songs.size()); }

QVariant BigSongRowsModel::data(const QModelIndex& index, int role) const {
    const SongPtr song = songAt(index.row());
    if (!song)
        return {};
    switch (role) {
        case SongRole:
            return QVariant::fromValue(SongHandle(song));
        case TitleRole:
            return getTitle(song);
        case ArtistRole:
            return getArtist(song);
        case AlbumRole:
            return getAlbum(song);
        case DurationTextRole:
            return formatDuration(getDuration(song));
        case PictureRole:
            return QVariant::fromValue(CoverPictureHandle(song->picture()));
        case TrackTextRole:
            return song->tags.track ? QString::number(*song->tags.track) : QStringLiteral("#");
        case PlayCountRole:
            return song->playCount;
        case CurrentRole:
            // Compares the shared records themselves, so another record with the same tags is not
            // marked.
            return song == m_current;
        default:
            return {};
    }
}

QHash<int, QByteArray> BigSongRowsModel::roleNames() const {
    return {{SongRole, "song"},
            {TitleRole, "title"},
            {ArtistRole, "artist"},
            {AlbumRole, "album"},
            {DurationTextRole, "durationText"},
            {PictureRole, "picture"},
            {TrackTextRole, "trackText"},
            {PlayCountRole, "playCount"},
            {CurrentRole, "isCurrent"}};
}

}  // namespace vestrel
