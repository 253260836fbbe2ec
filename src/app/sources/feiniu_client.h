#pragma once
// The client of a Feiniu Music server, reached directly or, when the user enters the
// device id instead of a URL, through the vendor's relay. It signs in with the user name
// and a digest of the password, keeps the user token as a cookie, signs in again once
// when the server reports the token expired, pages through long lists itself, picks the
// best of several lyric versions, and checks that downloads and covers really are audio
// and pictures.

#include "sources/shared_result.h"
#include "sources/stream_client.h"

namespace vestrel {

class FeiniuClient : public StreamClient {
public:
    // The relay service's domain (the address of a device id is "https://<id>.<domain>").
    static inline QString relayDomain = QStringLiteral("fnos.net");
    static constexpr int kPageSize = 500;
    static constexpr int kExpiredCode = 99999;
    // A list that never ends (a server that always says "hasMore") fails after this many pages.
    static inline int maxPages = 2000;

    FeiniuClient(QString baseUrl, QString username, QString password);

    // The request base URL derived from a configured address, and whether it is the relay.
    static QString requestBaseUrl(const QString& baseUrl);
    static bool isRelayAddress(const QString& requestBaseUrl);

    std::optional<QString> userToken;
    const bool isRelay;
    const QString m_deviceId;  // 32 lower-case hex digits, new for every client object

    // The cookie of the next request: "mode=relay" and "music-token=<token>", as apply.
    HttpHeaders headers() const;

    QCoro::Task<bool> login();

    QCoro::Task<bool> ping() override;
    QCoro::Task<std::optional<SongList>> getSongs(int limit, int offset) override;
    QCoro::Task<int> getSongCount() override;
    QCoro::Task<std::optional<QList<ServerPlaylist>>> getPlaylists() override;
    QCoro::Task<std::optional<SongList>> getPlaylistSongs(QString id) override;
    QCoro::Task<std::optional<QString>> createPlaylist(QString name) override;
    QCoro::Task<bool> deletePlaylist(QString id) override;
    QCoro::Task<bool> updatePlaylistSongs(QString id, QStringList ids) override;
    QCoro::Task<std::optional<SongList>> getStarredSongs() override;
    QCoro::Task<bool> updateStarredSongs(QStringList ids) override;
    QCoro::Task<bool> scrobble(QString id) override;
    QCoro::Task<std::optional<QByteArray>> getPictureBytes(QString key) override;
    QCoro::Task<QString> getLyricsById(QString id) override;
    QCoro::Task<bool> downloadSong(QString id, QString savePath) override;
    StreamAddress streamAddress(const QString& songId) const override;

    // The user's recently played songs (at most 100).
    QCoro::Task<std::optional<QJsonArray>> listEntries(QString path, HttpQuery query = {},
                                                       std::optional<int> size = std::nullopt, int offset = 0);
    QCoro::Task<std::optional<SongList>> getRecentlySongs() override;

    // One request: signs in first, answers the whole object of a "code" 0 answer, signs in
    // again once when the token expired; none after a log line otherwise.
    QCoro::Task<std::optional<QJsonObject>> sendRequest(QString path, std::optional<QJsonObject> data = std::nullopt,
                                                        HttpQuery query = {}, bool retry = true);
    // A media resource (cover, audio) as a stream response whose body is not yet read, or
    // none when the server answered with anything else.
    QCoro::Task<std::optional<HttpResponse>> openResource(QString path, HttpQuery query, bool retry = true);

    // A lyric text with every time tag moved earlier by `offsetMs` (never below zero) and
    // written as "mm:ss.xxx".
    static QString shiftTimeTags(const QString& content, qint64 offsetMs);

private:
    QCoro::Task<bool> loginOnce();
    QCoro::Task<std::optional<SongList>> listSongs(QString path, HttpQuery query, std::optional<int> size, int offset);
    void expire(const std::optional<QString>& usedToken);

    std::shared_ptr<SharedResult<bool>> m_pendingLogin;
};

}  // namespace vestrel
