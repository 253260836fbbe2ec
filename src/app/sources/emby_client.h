#pragma once
// The client of an Emby server (REST API, JSON bodies). It signs in with user name and
// password on first need and keeps the access token and user id of that sign-in.

#include "sources/shared_result.h"
#include "sources/stream_client.h"

namespace vestrel {

class EmbyClient : public StreamClient {
public:
    static inline const QString kDeviceLabel = QStringLiteral("Vestrel on Linux");
    static inline const QString kVersion = QStringLiteral("4.6.1");
    // Ids per request when songs are added to a playlist.
    static constexpr int kPlaylistBatch = 100;

    EmbyClient(QString baseUrl, QString username, QString password);

    // "AccessToken" and "User"."Id" of the last successful sign-in.
    std::optional<QString> accessToken;
    std::optional<QString> userId;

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

    // The user's played songs by last play and by play count (at most 100), as the
    // library's records; items the library does not hold are left out.
    QCoro::Task<std::optional<SongList>> getRecentlySongs() override;
    QCoro::Task<std::optional<SongList>> getFrequentlySongs() override;

    // The guarded request: signs in when signed out, then sends the request that `build`
    // makes (it reads `userId` only then). The successful response, or none after a log
    // entry (none for `ignoreMessage`). An empty body declared as JSON is no result.
    QCoro::Task<std::optional<HttpResponse>> safeRequest(std::function<HttpRequest()> build,
                                                         bool ignoreMessage = false);
    // The guarded request of an operation that reads a JSON object: a 2xx answer that is
    // none (an HTML page, an empty body) is a failure with its log entry too.
    QCoro::Task<std::optional<QJsonObject>> safeObjectRequest(std::function<HttpRequest()> build);

    // "MediaBrowser Client=..., Device=..., DeviceId=..., Version=..."
    static QByteArray authorizationHeader();

private:
    void applyInterceptor(HttpRequest& request) const;
    QCoro::Task<std::optional<SongList>> getHistorySongs(bool recent);
    QCoro::Task<std::optional<SongList>> itemsAsSongs(std::function<HttpRequest()> build);
    QString userPath(const QString& rest) const;

    std::shared_ptr<SharedResult<bool>> m_pendingLogin;
};

}  // namespace vestrel
