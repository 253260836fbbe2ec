/*
 * Wraps one SongPtr and reads each property from it on demand, so nothing is cached. With no song,
 * id is an empty string, while title, artist, album and duration leave the null pointer to the
 * metadata helpers.
 */
#pragma once
// A song record as QML sees it: a small value with the display texts, or "no song".

#include "songs/metadata_utils.h"
#include "songs/song.h"

#include <QObject>
#include <QString>

namespace vestrel {

class SongHandle {
    Q_GADGET
    Q_PROPERTY(bool valid READ valid)
    Q_PROPERTY(QString id READ id)
    Q_PROPERTY(QString title READ title)
    Q_PROPERTY(QString artist READ artist)
    Q_PROPERTY(QString album READ album)
    Q_PROPERTY(qint64 durationMs READ durationMs)

public:
    SongHandle() = default;
    explicit SongHandle(SongPtr song) : m_song(std::move(song)) {}

    const SongPtr& song() const { return m_song; }
    bool valid() const { return m_song != nullptr; }
    QString id() const { return m_song ? m_song->id : QString(); }
    QString title() const { return getTitle(m_song); }
    QString artist() const { return getArtist(m_song); }
    QString album() const { return getAlbum(m_song); }
    qint64 durationMs() const { return getDuration(m_song).count(); }

    // m_song is the sole member, so equality is whatever SongPtr's own comparison gives; the
    // song's texts are not compared here.
    bool operator==(const SongHandle&) const = default;

private:
    SongPtr m_song;
};

}  // namespace vestrel
