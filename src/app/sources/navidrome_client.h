#pragma once
// The client of a server that speaks the Subsonic REST API with the OpenSubsonic
// extensions (Navidrome). Every request is a GET of "/rest/<method>.view" carrying the
// salted-token authentication parameters; the client keeps no sign-in state.

#include "sources/stream_client.h"

namespace vestrel {

class NavidromeClient : public StreamClient {
public:
    static inline const QString kApiVersion = QStringLiteral("1.16.1");
    static inline const QString kClientName = QStringLiteral("Vestrel");
    // Positions or ids per playlist or favourites edit request.
    static constexpr int kBatch = 100;
    // How long the centred messages of this client stay.
    static constexpr int kMessageMs = 3000;

    NavidromeClient(QString baseUrl, QString username, QString password);

    // The six authentication parameters u, t, s, v, c, f, with a new salt. "v" is
    // `kApiVersion`, or the older version the server announced.
    HttpQuery buildParams() const;
    // The protocol version sent: `kApiVersion` until a server answers with an older one.
    const QString& apiVersion() const { return m_apiVersion; }
    // Subsonic's error code of a client newer than its server.
    static constexpr int kClientTooNewCode = 30;
    // Subsonic's generic error code, with which servers answer a method they do not know.
    static constexpr int kGenericErrorCode = 0;
    // The authentication parameters followed by `extra` (a key of `extra` replaces an
    // authentication entry in place).
    HttpQuery params(const HttpQuery& extra = {}) const;
    // Eight characters of [0-9a-z], new for every call.
    static QString randomSalt();
    // The stream address of a song: "<base URL>/rest/stream.view" with the signed query.
    QString getStreamUrl(const QString& id) const;

    struct Options {
        bool bytes = false;  // the raw body, unexamined
    };
    // The "subsonic-response" object (or, with bytes, the raw body) of one GET, or none
    // after a log entry.
    // Every answer's "version" older than the one sent is taken as the version to send
    // from then on. `errorCode`, when given, gets the code of a failed answer (-1: none).
    QCoro::Task<std::optional<HttpResponse>> safeRequest(QString path, HttpQuery query = {},
                                                         std::optional<Options> options = std::nullopt,
                                                         QString errorMessage = {}, bool showRealError = false,
                                                         int* errorCode = nullptr);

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

    // The server's structured lyrics (with per-word cues and translations) as LRC text.
    static QString structuredLyricsToLrc(const QJsonArray& entries);
    // "mm:ss.xxx", minutes with at least two digits.
    static QString formatLrcTime(qint64 ms);

private:
    // The songs of one list of the "subsonic-response" object.
    SongList songsOf(const QJsonObject& response, const QString& container, const QString& list) const;
    // The id of the newest playlist of that name, for servers whose answer to a creation
    // names no playlist (API versions before 1.14).
    QCoro::Task<std::optional<QString>> findCreatedPlaylist(QString name);
    QCoro::Task<bool> sendBatches(QString path, HttpQuery fixed, QString key, QStringList values);
    // The plain lyrics of servers without lyrics by song id: found by the song's artist
    // and title.
    QCoro::Task<QString> getLyricsByArtistAndTitle(QString id);
    // Takes an announced version older than the one sent.
    void noteAnnouncedVersion(const QJsonObject& answer);

    QString m_apiVersion = kApiVersion;
    // The server answered that it does not know lyrics by song id.
    bool m_noLyricsBySongId = false;
};

}  // namespace vestrel
