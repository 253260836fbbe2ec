/*
 * Each HTTP request goes to handle(), which offers it to the test's intercept, then checks the
 * path, the login and, when enforced, the protocol version, and last picks a branch by method
 * name. The branches read and change the public containers, so a test seeds them beforehand and
 * inspects them afterwards. Successful replies are wrapped by answer() and errors by failed() or
 * refuse().
 */
#include "fake_subsonic_server.h"

#include <QCryptographicHash>
#include <QDateTime>

#include <algorithm>

namespace vestrel::test {

namespace {
QJsonArray toArray(const QList<QJsonObject>& list) {
    QJsonArray array;
    for (const QJsonObject& o : list)
        array.append(o);
    return array;
}
}  // namespace

FakeSubsonicServer::FakeSubsonicServer() {
    // The handler keeps `this`, so the object must stay where it was built for as long as http can
    // deliver requests.
    http.setHandler([this](const RecordedRequest& request) { return handle(request); });
}

QJsonObject FakeSubsonicServer::song(const QString& id, const QString& title) {
    return QJsonObject{{"id", id}, {"title", title}, {"duration", 200}, {"suffix", "flac"}};
}

// Status and version go in after the copy, so they replace fields of the same name.
ScriptedResponse FakeSubsonicServer::ok(const QJsonObject& fields, const QString& version) {
    QJsonObject body = fields;
    body.insert("status", "ok");
    body.insert("version", version);
    return ScriptedResponse::json(QJsonObject{{"subsonic-response", body}});
}

ScriptedResponse FakeSubsonicServer::answer(const QJsonObject& fields) const {
    return ok(fields, api110 ? QStringLiteral("1.10.2") : QStringLiteral("1.16.1"));
}

// The version is fixed at 1.16.1 because a static function can't see api110; refuse() is the form
// that follows it.
ScriptedResponse FakeSubsonicServer::failed(int code, const QString& message) {
    return ScriptedResponse::json(
        QJsonObject{{"subsonic-response", QJsonObject{{"status", "failed"},
                                                      {"version", "1.16.1"},
                                                      {"error", QJsonObject{{"code", code}, {"message", message}}}}}});
}

ScriptedResponse FakeSubsonicServer::refuse(int code, const QString& message) const {
    return ScriptedResponse::json(
        QJsonObject{{"subsonic-response", QJsonObject{{"status", "failed"},
                                                      {"version", api110 ? "1.10.2" : "1.16.1"},
                                                      {"error", QJsonObject{{"code", code}, {"message", message}}}}}});
}

// An id that isn't in songs still gets an entry, "7" becoming "Song 7", so playlists and stars can
// be seeded with ids alone.
QJsonObject FakeSubsonicServer::songById(const QString& id) const {
    const auto found =
        std::find_if(songs.begin(), songs.end(), [&](const auto& s) { return s.value("id").toString() == id; });
    return found != songs.end() ? *found : song(id, QStringLiteral("Song ") + id);
}

ScriptedResponse FakeSubsonicServer::handle(const RecordedRequest& request) {
    // This runs before every check, so a test can replace any reply, even to a request with a bad
    // path or login. An empty optional lets the request go on as usual.
    if (intercept) {
        if (auto answer = intercept(request))
            return *answer;
    }
    if (!request.path.startsWith(prefix + "/rest/") || !request.path.endsWith(".view"))
        return ScriptedResponse::text("Not found", 404);
    // Cuts off "/rest/" (6 characters) after the prefix and ".view" (5) at the end: with prefix
    // "/navidrome", "/navidrome/rest/ping.view" loses its first 16 characters and then the suffix,
    // leaving "ping".
    const QString method = request.path.mid(prefix.size() + 6).chopped(5);
    const QString salt = request.queryValue("s");
    // The token is the MD5 of the password directly followed by the salt, in lower-case hex; the
    // comparison below is case-sensitive.
    const QString expected =
        QString::fromLatin1(QCryptographicHash::hash((password + salt).toUtf8(), QCryptographicHash::Md5).toHex());
    // An empty salt needs its own test, since a token hashed from the password alone would
    // otherwise match. A missing version or client name, or a format other than json, gets the
    // same code 40.
    if (request.queryValue("u") != user || request.queryValue("t") != expected || salt.isEmpty() ||
        request.queryValue("v").isEmpty() || request.queryValue("c").isEmpty() || request.queryValue("f") != "json")
        return failed(40, "Wrong username or password");
    // Recorded before the version check, so a request refused with code 30 still counts here,
    // while an intercepted one doesn't.
    salts.append(salt);
    const QString id = request.queryValue("id");
    // Only major and minor count: 1.10.2 passes, 1.16.1 and 2.0 are refused, and so is a bare "1"
    // without a minor part.
    if (api110 && enforceVersion) {
        const QStringList sent = request.queryValue("v").split('.');
        if (sent.size() < 2 || sent[0].toInt() > 1 || (sent[0].toInt() == 1 && sent[1].toInt() > 10))
            return refuse(30, "Incompatible Subsonic REST protocol version. Server must upgrade.");
    }

    if (method == "ping")
        return answer();
    // The search text is ignored and the songs are paged in list order: with 5 songs, offset 4 and
    // count 3 give one song. A missing count reads as 0 and gives none.
    if (method == "search3") {
        const qsizetype count = request.queryValue("songCount").toLongLong();
        const qsizetype offset = request.queryValue("songOffset").toLongLong();
        return answer(
            {{"searchResult3", QJsonObject{{"song", toArray(songs.mid(std::min(offset, songs.size()), count))}}}});
    }
    if (method == "getScanStatus")
        return answer({{"scanStatus", QJsonObject{{"scanning", false}, {"count", api110 ? 0 : songs.size()}}}});
    if (method == "getPlaylists") {
        QJsonArray list;
        // The map is ordered by id as text, so "10" is listed before "2".
        for (auto it = playlists.begin(); it != playlists.end(); ++it)
            list.append(QJsonObject{
                {"id", it.key()}, {"name", it->name}, {"songCount", it->ids.size()}, {"created", it->created}});
        if (api110 && list.isEmpty())
            return answer({{"playlists", QJsonObject()}});
        return answer({{"playlists", QJsonObject{{"playlist", list}}}});
    }
    if (method == "getPlaylist") {
        // This check has to come first, because operator[] on the map below would create a missing
        // playlist.
        if (!playlists.contains(id))
            return failed(70, "Playlist not found");
        QList<QJsonObject> entries;
        for (const QString& songId : std::as_const(playlists[id].ids))
            entries.append(songById(songId));
        return answer(
            {{"playlist", QJsonObject{{"id", id}, {"name", playlists[id].name}, {"entry", toArray(entries)}}}});
    }
    if (method == "createPlaylist") {
        // The counter has already moved on when the time is computed: the first playlist has id
        // "1" and time 00:00:02, and each later one is a second younger. An id isn't used again
        // after a deletion, but a playlist the test seeded under the same number is replaced.
        const QString newId = QString::number(m_nextId++);
        const QString created =
            QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC).addSecs(m_nextId).toString(Qt::ISODate);
        playlists.insert(newId, Playlist{request.queryValue("name"), {}, created});
        if (api110)
            return answer();
        return answer({{"playlist", QJsonObject{{"id", newId}, {"name", request.queryValue("name")}}}});
    }
    if (method == "deletePlaylist")
        return playlists.remove(id) ? answer() : failed(70, "Playlist not found");
    if (method == "updatePlaylist") {
        const QString playlistId = request.queryValue("playlistId");
        if (!playlists.contains(playlistId))
            return failed(70, "Playlist not found");
        // A reference into the map, so the edits below change the stored playlist.
        QStringList& ids = playlists[playlistId].ids;
        QList<qsizetype> remove;
        for (const QString& index : request.queryValues("songIndexToRemove"))
            remove.append(index.toLongLong());
        // The positions refer to the list as it was before the request, so the highest goes first
        // and the lower ones stay valid: removing 1 and 3 from a, b, c, d leaves a, c. A position
        // past the end is met first and refused before anything is removed.
        std::sort(remove.begin(), remove.end(), std::greater<>());
        for (qsizetype index : remove) {
            if (index < 0 || index >= ids.size())
                return failed(0, "Index out of range");
            ids.removeAt(index);
        }
        // Added after the removals, so new songs don't shift the positions being removed.
        ids.append(request.queryValues("songIdToAdd"));
        return answer();
    }
    if (method == "getStarred2") {
        QList<QJsonObject> list;
        for (const QString& songId : std::as_const(starred))
            list.append(songById(songId));
        return answer({{"starred2", QJsonObject{{"song", toArray(list)}}}});
    }
    if (method == "star") {
        for (const QString& songId : request.queryValues("id")) {
            // Taking the id out first keeps it unique and moves a song starred again to the front.
            // Of several ids in one request, the last ends up first.
            starred.removeAll(songId);
            starred.prepend(songId);
        }
        return answer();
    }
    if (method == "unstar") {
        for (const QString& songId : request.queryValues("id"))
            starred.removeAll(songId);
        return answer();
    }
    if (method == "scrobble") {
        scrobbles[id] += 1;
        return answer();
    }
    if (method == "getCoverArt") {
        if (!withCover.contains(id))
            return failed(70, "Artwork not found");  // status 200, like the real thing
        // The body ends in the id, so a test can tell whose cover it received.
        return ScriptedResponse::text(QByteArray("\xff\xd8\xff") + id.toUtf8(), 200, "image/jpeg");
    }
    // In 1.10 mode the call falls through to "Unknown method". Otherwise a song without an entry
    // gets an empty list, not an error.
    if (method == "getLyricsBySongId" && !api110)
        return answer(lyrics.value(id, QJsonObject{{"lyricsList", QJsonObject{{"structuredLyrics", QJsonArray()}}}}));
    if (method == "getSong")
        return answer({{"song", songById(id)}});
    if (method == "getLyrics") {
        const QString artist = request.queryValue("artist"), title = request.queryValue("title");
        // The key must match exactly, as in "Mara Lind|Slow River"; a miss is answered with an
        // empty object and status ok.
        const auto found = plainLyrics.constFind(artist + '|' + title);
        if (found == plainLyrics.constEnd())
            return answer({{"lyrics", QJsonObject()}});
        return answer({{"lyrics", QJsonObject{{"artist", artist}, {"title", title}, {"value", *found}}}});
    }
    if (method == "stream") {
        // While songs is empty any id can be streamed, so a test of streaming alone needs no
        // library. Each song gets the same audio.
        if (!songs.isEmpty() &&
            std::none_of(songs.begin(), songs.end(), [&](const auto& s) { return s.value("id").toString() == id; }))
            return failed(70, "Song not found");
        return ScriptedResponse::text(audio, 200, "audio/flac");
    }
    return refuse(0, "Unknown method");
}

}  // namespace vestrel::test
