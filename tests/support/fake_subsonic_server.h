#pragma once
// A Subsonic (Navidrome) server as the Navidrome client sees it: salted-token
// authentication on every request, answers under "subsonic-response" with status 200 even
// for errors, playlists edited by position, stars listed newest first, covers, lyrics
// and streams. In API 1.10 mode it answers as servers of that version do: a created
// playlist is not described, a list without playlists is an empty object, and the scan
// count is 0.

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
    static ScriptedResponse ok(const QJsonObject& fields = {}, const QString& version = QStringLiteral("1.16.1"));
    static ScriptedResponse failed(int code, const QString& message);

    struct Playlist {
        QString name;
        QStringList ids;
        QString created;  // ISO time
    };

    FakeHttpServer http;
    QString prefix;  // the path the server is mounted below ("" or "/navidrome")
    bool api110 = false;
    // In API 1.10 mode: a request of a newer protocol version is refused (code 30), as
    // servers that enforce the version do.
    bool enforceVersion = false;
    QString user = QStringLiteral("bob");
    QString password = QStringLiteral("s3cret+pw");
    QList<QJsonObject> songs;
    QMap<QString, Playlist> playlists;
    QStringList starred;  // newest first
    QHash<QString, int> scrobbles;
    QHash<QString, QJsonObject> lyrics;  // song id to the fields of the lyric answer
    // The older lyrics method: "<artist>|<title>" to the lyric text.
    QHash<QString, QString> plainLyrics;
    QSet<QString> withCover;
    QByteArray audio = QByteArray("fLaC") + QByteArray(5000, '\x03');
    QStringList salts;  // the salt of every authenticated request
    std::function<std::optional<ScriptedResponse>(const RecordedRequest&)> intercept;

private:
    ScriptedResponse handle(const RecordedRequest& request);
    ScriptedResponse answer(const QJsonObject& fields = {}) const;
    // The error form in this server's version.
    ScriptedResponse refuse(int code, const QString& message) const;
    QJsonObject songById(const QString& id) const;
    int m_nextId = 1;
};

}  // namespace vestrel::test
