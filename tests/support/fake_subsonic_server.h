#pragma once
// A Subsonic (Navidrome) server as the Navidrome client sees it: salted-token
// authentication on every request, answers under "subsonic-response" with status 200 even
// for errors, playlists edited by position, stars listed newest first, covers, lyrics
// and streams.

#include "fake_http_server.h"

#include <QJsonArray>
#include <QMap>
#include <QSet>

#include <optional>

namespace vestrel::test {

class FakeSubsonicServer {
public:
    FakeSubsonicServer();
    bool start() { return http.start(); }
    QString url(const QString& path = {}) const { return http.url(path); }

    static QJsonObject song(const QString& id, const QString& title);
    // The answer wrappers: {"subsonic-response": {"status": "ok", ...fields}} and the error form.
    static ScriptedResponse ok(const QJsonObject& fields = {});
    static ScriptedResponse failed(int code, const QString& message);

    struct Playlist {
        QString name;
        QStringList ids;
    };

    FakeHttpServer http;
    QString prefix;  // the path the server is mounted below ("" or "/navidrome")
    QString user = QStringLiteral("bob");
    QString password = QStringLiteral("s3cret+pw");
    QList<QJsonObject> songs;
    QMap<QString, Playlist> playlists;
    QStringList starred;  // newest first
    QHash<QString, int> scrobbles;
    QHash<QString, QJsonObject> lyrics;  // song id to the fields of the lyric answer
    QSet<QString> withCover;
    QByteArray audio = QByteArray("fLaC") + QByteArray(5000, '\x03');
    QStringList salts;  // the salt of every authenticated request
    std::function<std::optional<ScriptedResponse>(const RecordedRequest&)> intercept;

private:
    ScriptedResponse handle(const RecordedRequest& request);
    QJsonObject songById(const QString& id) const;
    int m_nextId = 1;
};

}  // namespace vestrel::test
