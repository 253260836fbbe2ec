#pragma once
// An Emby server as the Emby client sees it: sign-in by name and password, the token in
// "X-Emby-Token" or "api_key", per-user item queries, playlists with entry ids, favourites,
// play reports, pictures and downloads. State is public so tests can arrange and inspect it.

#include "fake_http_server.h"

#include <QJsonArray>
#include <QMap>
#include <QSet>

#include <optional>

namespace vestrel::test {

class FakeEmbyServer {
public:
    FakeEmbyServer();
    bool start() { return http.start(); }
    QString url(const QString& path = {}) const { return http.url(path); }

    // A minimal audio item.
    static QJsonObject song(const QString& id, const QString& name);

    struct Playlist {
        QString name;
        QStringList ids;
        QStringList entryIds;
    };

    FakeHttpServer http;
    QString user = QStringLiteral("alice");
    QString password = QStringLiteral("pa ss+word");
    QString token = QStringLiteral("emby-token-1");
    QString userId = QStringLiteral("user-1");
    QList<QJsonObject> songs;
    QMap<QString, Playlist> playlists;
    QStringList favourites;
    QHash<QString, int> playCounts;
    QStringList playedOrder;  // last played first
    QSet<QString> withImage;
    QByteArray audio = QByteArray("ID3") + QByteArray(4096, '\x02');
    int logins = 0;
    int loginDelayMs = 0;
    // Answers a request before the server does when it returns a response.
    std::function<std::optional<ScriptedResponse>(const RecordedRequest&)> intercept;

private:
    ScriptedResponse handle(const RecordedRequest& request);
    QJsonObject withUserData(QJsonObject item) const;
    int m_nextId = 1;
};

}  // namespace vestrel::test
