#pragma once
// A streaming client for tests of code that calls one (playlists, history, the LibraryLoader): it
// answers from fields the test sets and records what it was asked.
// Each optional result left empty answers like a failed request (none or false).

#include "sources/stream_client.h"

#include <QStringList>

namespace vestrel::test {

class FakeStreamClient : public StreamClient {
public:
    explicit FakeStreamClient(SourceType source)
        : StreamClient(QStringLiteral("http://127.0.0.1:9"), QStringLiteral("user"), QStringLiteral("pass"), source,
                       QStringLiteral("http://127.0.0.1:9")) {}

    std::optional<SongList> songs = SongList{};  // the server's library
    std::optional<QList<ServerPlaylist>> playlists;
    QHash<QString, SongList> playlistSongs;  // by id; a missing id answers none
    std::optional<SongList> starred;
    std::optional<QString> createdId;
    bool deleteAnswer = true;
    bool updateAnswer = true;
    std::optional<QByteArray> pictureBytes;  // every cover the server gives

    QStringList deleted;                             // ids passed to deletePlaylist
    QList<std::pair<QString, QStringList>> updates;  // (playlist id or "starred", ids)
    QStringList scrobbled;
    QStringList pictureKeys;  // keys passed to getPictureBytes

    QCoro::Task<bool> ping() override { co_return true; }
    QCoro::Task<std::optional<SongList>> getSongs(int limit, int offset) override {
        if (!songs)
            co_return std::nullopt;
        co_return songs->mid(offset, limit);
    }
    QCoro::Task<int> getSongCount() override { co_return songs ? int(songs->size()) : 0; }
    QCoro::Task<std::optional<QList<ServerPlaylist>>> getPlaylists() override { co_return playlists; }
    QCoro::Task<std::optional<SongList>> getPlaylistSongs(QString id) override {
        if (!playlistSongs.contains(id))
            co_return std::nullopt;
        co_return playlistSongs.value(id);
    }
    QCoro::Task<std::optional<QString>> createPlaylist(QString) override { co_return createdId; }
    QCoro::Task<bool> deletePlaylist(QString id) override {
        deleted.append(id);
        co_return deleteAnswer;
    }
    QCoro::Task<bool> updatePlaylistSongs(QString id, QStringList ids) override {
        updates.append({id, ids});
        co_return updateAnswer;
    }
    QCoro::Task<std::optional<SongList>> getStarredSongs() override { co_return starred; }
    QCoro::Task<bool> updateStarredSongs(QStringList ids) override {
        updates.append({QStringLiteral("starred"), ids});
        co_return updateAnswer;
    }
    QCoro::Task<bool> scrobble(QString id) override {
        scrobbled.append(id);
        co_return true;
    }
    QCoro::Task<std::optional<QByteArray>> getPictureBytes(QString key) override {
        pictureKeys.append(key);
        co_return pictureBytes;
    }
    QCoro::Task<QString> getLyricsById(QString) override { co_return QString(); }
    QCoro::Task<bool> downloadSong(QString, QString) override { co_return false; }
    StreamAddress streamAddress(const QString&) const override { return {}; }
};

}  // namespace vestrel::test
