#pragma once
// The common face of the streaming-server clients (Emby, Navidrome, Feiniu). The rest of
// the program never builds a request to a streaming server itself: it calls these
// operations on the client of the active source (`streamClient()`).
//
// Every operation completes asynchronously and never throws: a failed request (no
// connection, time-out, error status, error code in the body, rejected sign-in) gives the
// empty result (none, false, 0 or the empty text) after a log line naming the client.
//
// Clients are made with std::make_shared (see makeStreamClient); an operation keeps its
// client alive until it completes, so a client replaced while requests run stays valid.

#include "core/source_type.h"
#include "songs/song.h"
#include "sources/http_client.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vestrel {

// A playlist of the server: its name and server id, without songs. The playlist manager
// makes its `Playlist` objects from these.
struct ServerPlaylist {
    QString name;
    QString id;
    bool operator==(const ServerPlaylist&) const = default;
};

// Where the media engine opens a server song, and the headers it sends.
struct StreamAddress {
    QString url;
    HttpHeaders headers;
};

// What the streaming clients ask of the library above them. Filled at start-up (and by a
// sync for its run); an empty slot means "no library".
struct StreamClientHooks {
    // The library's id map, into which server items are turned into records (one record
    // per id, shared with the library). Without one every call converts into a map of its
    // own.
    std::function<SongMap*()> songMap;
};
StreamClientHooks& streamClientHooks();

class StreamClient : public std::enable_shared_from_this<StreamClient> {
public:
    // `requestBaseUrl` and `defaultHeaders` set up `httpClient`.
    StreamClient(QString baseUrl, QString username, QString password, SourceType source, const QString& requestBaseUrl,
                 HttpHeaders defaultHeaders = {});
    virtual ~StreamClient();
    StreamClient(const StreamClient&) = delete;
    StreamClient& operator=(const StreamClient&) = delete;

    SourceType sourceType() const { return m_source; }

    // The server answered a cheap authenticated request.
    virtual QCoro::Task<bool> ping() = 0;
    // The server's songs from position `offset`, at most `limit`; beyond the end: empty.
    virtual QCoro::Task<std::optional<SongList>> getSongs(int limit, int offset) = 0;
    virtual QCoro::Task<int> getSongCount() = 0;
    virtual QCoro::Task<std::optional<QList<ServerPlaylist>>> getPlaylists() = 0;
    virtual QCoro::Task<std::optional<SongList>> getPlaylistSongs(QString id) = 0;
    virtual QCoro::Task<std::optional<QString>> createPlaylist(QString name) = 0;
    virtual QCoro::Task<bool> deletePlaylist(QString id) = 0;
    // True when the server playlist now holds exactly `ids` in this order.
    virtual QCoro::Task<bool> updatePlaylistSongs(QString id, QStringList ids) = 0;
    virtual QCoro::Task<std::optional<SongList>> getStarredSongs() = 0;
    // True when the server's favourites are now exactly `ids`.
    virtual QCoro::Task<bool> updateStarredSongs(QStringList ids) = 0;
    virtual QCoro::Task<bool> scrobble(QString id) = 0;
    // The cover of a picture key (the song's cover id, else its id).
    virtual QCoro::Task<std::optional<QByteArray>> getPictureBytes(QString key) = 0;
    // LRC or plain lyrics; the empty text when there are none.
    virtual QCoro::Task<QString> getLyricsById(QString id) = 0;
    // True when the whole audio file was written to `savePath`; a failed download leaves
    // no file there.
    virtual QCoro::Task<bool> downloadSong(QString id, QString savePath) = 0;

    // Where the media engine streams a song from. The caller awaits `ping` first, so that
    // a signing-in client has its credentials.
    virtual StreamAddress streamAddress(const QString& songId) const = 0;

    // The server's own play history, for servers that keep one; none (the default) when
    // the server keeps no such list or the request failed.
    virtual QCoro::Task<std::optional<SongList>> getRecentlySongs();
    virtual QCoro::Task<std::optional<SongList>> getFrequentlySongs();

    // None stays none; a list is handed back as it is; anything else is none.
    static std::optional<QJsonArray> normalize(const QJsonValue& value);

    const QString baseUrl;  // as configured
    const QString username;
    const QString password;  // in memory only
    const std::unique_ptr<HttpClient> httpClient;

protected:
    // Keeps the client alive inside an operation (null for a client not owned by a
    // shared_ptr, as in some tests).
    std::shared_ptr<StreamClient> keepAlive() { return weak_from_this().lock(); }
    // Turns server items into records of the library, in order; a malformed item is
    // logged and skipped.
    SongList toSongs(const QJsonArray& items) const;
    // One playlist per object of `items` (name and id read from the given keys); none
    // when `items` is no list. Objects without a name or id are logged and skipped.
    static std::optional<QList<ServerPlaylist>> toPlaylists(const QJsonValue& items, const QString& nameKey,
                                                            const QString& idKey, const QString& className);
    // The library's record of an id, or null.
    static SongPtr librarySong(const QString& id);

private:
    const SourceType m_source;
};

// A new client of the given streaming kind (navidrome, emby, feiniu); null for the other
// kinds.
std::shared_ptr<StreamClient> makeStreamClient(SourceType source, const QString& baseUrl, const QString& username,
                                               const QString& password);

// A request of `method` for `path` with `query`.
HttpRequest makeRequest(const QByteArray& method, const QString& path, const HttpQuery& query = {});
// A JSON text as it is, a whole number written in decimal; none for anything else.
std::optional<QString> jsonText(const QJsonValue& value);

// How to turn the list `current` into the set `wanted`: the ids to remove (in the order
// of `current`) and the ids to add (in the order of `wanted`, each once).
struct ListChange {
    QStringList removed;
    QStringList added;
};
ListChange differenceOf(const QStringList& current, const QStringList& wanted);

// A number truncated towards zero, saturated to +-9e15 (so sums of two stay in range).
qint64 truncatedInt(double value);

// For log lines: HTTP-client errors (transport, time-outs, statuses) as opposed to others
// (a body that does not decode, a file that cannot be written, a text answer).
bool isTransportError(const HttpError& error);

}  // namespace vestrel
