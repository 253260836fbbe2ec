#pragma once
// Rows of songs for the big-picture panels and detail pages: shared records, never copied
// per change, with the playing song marked.

#include "songs/song.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QAbstractListModel>

namespace vestrel {

class PlaybackEngine;

// Rows of songs (shared records, never copied per change) that mark the playing song.
class BigSongRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the big-picture controllers")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)

public:
    enum Role {
        SongRole = Qt::UserRole + 1,
        TitleRole,
        ArtistRole,
        AlbumRole,
        DurationTextRole,
        PictureRole,
        TrackTextRole,
        PlayCountRole,
        CurrentRole
    };

    // The rows mark the current song of `engine`.
    explicit BigSongRowsModel(const PlaybackEngine& engine, QObject* parent = nullptr);

    void setSongs(SongList songs);
    void appendSongs(const SongList& songs);
    const SongList& songs() const { return m_songs; }
    SongPtr songAt(int row) const { return row >= 0 && row < m_songs.size() ? m_songs.at(row) : nullptr; }
    bool playing() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();
    void playingChanged();

private:
    const PlaybackEngine& m_engine;
    void currentSongChanged();

    SongList m_songs;
    SongPtr m_current;
};

}  // namespace vestrel
