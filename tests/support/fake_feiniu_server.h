#pragma once
// A Feiniu Music server below "/music/api/v1" as the Feiniu client sees it: password
// sign-in with a SHA-256 digest and a device id, the user token as the "music-token"
// cookie, code 99999 (or status 401) for an expired token, paged lists, playlists,
// favourites, play events, covers, streams and lyric versions.

#include "fake_http_server.h"

#include <QJsonArray>
#include <QMap>
#include <QSet>

#include <optional>

namespace vestrel::test {

class FakeFeiniuServer {
public:
    static inline const QString kApi = QStringLiteral("/music/api/v1");

    FakeFeiniuServer();
    bool start() { return http.start(); }
    QString url(const QString& path = {}) const { return http.url(path); }

    static QJsonObject track(const QString& guid, const QString& title);
    static ScriptedResponse ok(const QJsonValue& data = QJsonValue());
    static ScriptedResponse code(int code, const QString& message = QStringLiteral("error"));
    // {"code": 0, "data": {"list": ..., "total": ..., "hasMore": ...}} of one page.
    static ScriptedResponse page(const QList<QJsonObject>& all, int page, int size);
    // Every token issued so far stops working.
    void expireTokens() { validTokens.clear(); }

    struct Playlist {
        QString name;
        QStringList ids;
    };

    FakeHttpServer http;
    QString user = QStringLiteral("carol");
    QString password = QStringLiteral("p@ss word");
    QList<QJsonObject> tracks;
    QMap<QString, Playlist> playlists;
    QStringList favourites;
    QStringList history;                    // last played first
    QHash<QString, QJsonObject> lyricData;  // track guid to the "data" of "/lyric/list"
    QSet<QString> covers;
    QByteArray audio = QByteArray("fLaC") + QByteArray(3000, '\x04');
    QStringList validTokens;
    QStringList deviceIds;  // of every sign-in
    QList<QJsonObject> events;
    int logins = 0;
    int loginDelayMs = 0;
    bool expireWith401 = false;  // answer an expired token with status 401 instead of code 99999
    std::function<std::optional<ScriptedResponse>(const RecordedRequest&)> intercept;

private:
    ScriptedResponse handle(const RecordedRequest& request);
    QJsonObject trackById(const QString& guid) const;
    QList<QJsonObject> tracksOf(const QStringList& ids) const;
    int m_next = 1;
};

}  // namespace vestrel::test
