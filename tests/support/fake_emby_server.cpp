/*
 * Plays an Emby server from memory: each HTTP request reaches one handler, which turns method,
 * path and query into an answer read from, or written to, the public fields. The test's hook gets
 * the first look, then sign-in is served, then the token is checked, and the routes after that are
 * compared in turn. Those routes leave the songs as they are; play counts and favourites are kept
 * beside them and merged in when a song list is built.
 */
#include "fake_emby_server.h"

#include <algorithm>

namespace vestrel::test {

namespace {
// The total is the size of the whole list, not of the page, so a client can tell whether more is
// left. A negative limit means no limit, and a start past the end gives an empty page. With 5
// songs, start 2 and limit 2, the page holds indexes 2 and 3 and the total is 5.
ScriptedResponse items(const QList<QJsonObject>& list, qsizetype start = 0, qsizetype limit = -1) {
    QJsonArray array;
    for (qsizetype i = start; i < list.size() && (limit < 0 || i < start + limit); ++i)
        array.append(list[i]);
    return ScriptedResponse::json(QJsonObject{{"Items", array}, {"TotalRecordCount", list.size()}});
}
}  // namespace

FakeEmbyServer::FakeEmbyServer() {
    http.setHandler([this](const RecordedRequest& request) { return handle(request); });
}

QJsonObject FakeEmbyServer::song(const QString& id, const QString& name) {
    return QJsonObject{{"Id", id}, {"Name", name}, {"Type", "Audio"}, {"RunTimeTicks", 1800000000}};
}

// Works on its own copy, so the stored song carries no play state and each answer shows the counts
// and favourites of that moment. An id without a count reads as 0, hence not played.
QJsonObject FakeEmbyServer::withUserData(QJsonObject item) const {
    const QString id = item.value("Id").toString();
    item.insert("UserData", QJsonObject{{"PlayCount", playCounts.value(id)},
                                        {"Played", playCounts.value(id) > 0},
                                        {"IsFavorite", favourites.contains(id)}});
    return item;
}

ScriptedResponse FakeEmbyServer::handle(const RecordedRequest& request) {
    // Comes before the sign-in counter and the token check, so an intercepted request skips both;
    // an empty optional lets the request go on as usual.
    if (intercept) {
        if (auto answer = intercept(request))
            return *answer;
    }
    const QString path = request.path;
    const QByteArray method = request.method;
    if (method == "POST" && path == "/Users/AuthenticateByName") {
        ++logins;
        const QJsonObject body = request.jsonBody();
        ScriptedResponse r =
            body.value("Username").toString() == user && body.value("Pw").toString() == password
                ? ScriptedResponse::json(QJsonObject{{"AccessToken", token}, {"User", QJsonObject{{"Id", userId}}}})
                : ScriptedResponse::text("Invalid username or password", 401);
        r.delayMs = loginDelayMs;
        return r;
    }
    // Sign-in has to be handled above this check, since a client has no token before it. Either
    // the header or the query parameter is enough.
    if (request.header("x-emby-token") != token.toUtf8() && request.queryValue("api_key") != token)
        return ScriptedResponse::text("Access token is invalid or expired.", 401);

    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    const QString userPrefix = QStringLiteral("/Users/") + userId;
    if (method == "GET" && path == "/System/Info/Public")
        return ScriptedResponse::json(QJsonObject{{"ServerName", "Fake Emby"}, {"Version", "4.8.0"}});
    if (method == "GET" && path == "/Items/Counts")
        return ScriptedResponse::json(QJsonObject{{"SongCount", songs.size()}, {"AlbumCount", 0}});
    if (method == "GET" && path == userPrefix + "/Items") {
        if (request.queryValue("IncludeItemTypes") == "Playlist") {
            QList<QJsonObject> list;
            for (auto it = playlists.begin(); it != playlists.end(); ++it)
                list.append(QJsonObject{{"Id", it.key()}, {"Name", it->name}, {"Type", "Playlist"}});
            return items(list);
        }
        QList<QJsonObject> list;
        if (request.queryValue("Filters") == "IsFavorite") {
            for (const QString& id : favourites) {
                const auto found = std::find_if(songs.begin(), songs.end(),
                                                [&](const auto& s) { return s.value("Id").toString() == id; });
                if (found != songs.end())
                    list.append(withUserData(*found));
            }
        } else {
            for (const QJsonObject& s : std::as_const(songs))
                list.append(withUserData(s));
        }
        const QString sortBy = request.queryValue("SortBy");
        if (sortBy == "PlayCount")
            std::stable_sort(list.begin(), list.end(), [this](const auto& a, const auto& b) {
                return playCounts.value(a.value("Id").toString()) > playCounts.value(b.value("Id").toString());
            });
        else if (sortBy == "DatePlayed")
            std::stable_sort(list.begin(), list.end(), [this](const auto& a, const auto& b) {
                const auto rank = [this](const QJsonObject& o) {
                    // Songs never played rank behind the played ones. With playedOrder c, a and
                    // songs a, b, c the ranks are 1, 2, 0, so the answer is c, a, b.
                    const qsizetype i = playedOrder.indexOf(o.value("Id").toString());
                    return i < 0 ? playedOrder.size() : i;
                };
                return rank(a) < rank(b);
            });
        // A missing StartIndex converts to 0. Limit needs the presence test because a missing one
        // means no limit, while Limit=0 asks for an empty page that still carries the total.
        const qsizetype start = request.queryValue("StartIndex").toLongLong();
        const qsizetype limit = request.hasQuery("Limit") ? request.queryValue("Limit").toLongLong() : -1;
        return items(list, start, limit);
    }
    if (parts.size() == 3 && parts[0] == "Playlists" && parts[2] == "Items") {
        // Must precede the lookup below, as operator[] on the map would insert an empty playlist
        // for an unknown id.
        if (!playlists.contains(parts[1]))
            return ScriptedResponse::text("Playlist not found", 404);
        Playlist& playlist = playlists[parts[1]];
        if (method == "GET") {
            QList<QJsonObject> list;
            for (qsizetype i = 0; i < playlist.ids.size(); ++i) {
                // Built from the id alone, without a look into the library. The two lists run in
                // parallel, so a test that fills a playlist by hand must give each id an entry id.
                QJsonObject item = song(playlist.ids[i], QStringLiteral("Song ") + playlist.ids[i]);
                item.insert("PlaylistItemId", playlist.entryIds[i]);
                list.append(item);
            }
            return items(list);
        }
        if (method == "DELETE") {
            const QStringList entries = request.queryValue("EntryIds").split(u',', Qt::SkipEmptyParts);
            // Runs backwards so that a removal does not shift the indexes still to be visited.
            // Entry ids are matched, not song ids, so one copy of a repeated song can go while the
            // other stays.
            for (qsizetype i = playlist.ids.size() - 1; i >= 0; --i) {
                if (entries.contains(playlist.entryIds[i])) {
                    playlist.ids.removeAt(i);
                    playlist.entryIds.removeAt(i);
                }
            }
            return ScriptedResponse::empty();
        }
        if (method == "POST") {
            for (const QString& id : request.queryValue("Ids").split(u',', Qt::SkipEmptyParts)) {
                playlist.ids.append(id);
                // Playlists draw on the same counter: after the first one took pl-1, two added
                // songs get entry-2 and entry-3.
                playlist.entryIds.append(QStringLiteral("entry-%1").arg(m_nextId++));
            }
            return ScriptedResponse::empty();
        }
    }
    if (method == "POST" && path == "/Playlists") {
        const QString id = QStringLiteral("pl-%1").arg(m_nextId++);
        playlists.insert(id, Playlist{request.queryValue("Name"), {}, {}});
        return ScriptedResponse::json(QJsonObject{{"Id", id}});
    }
    if (method == "DELETE" && parts.size() == 2 && parts[0] == "Items") {
        if (playlists.remove(parts[1]) == 0)
            return ScriptedResponse::text("Not found", 404);
        return ScriptedResponse::empty();
    }
    if (parts.size() == 4 && path.startsWith(userPrefix + "/FavoriteItems/")) {
        const QString id = parts[3];
        if (method == "POST" && !favourites.contains(id))
            favourites.append(id);
        else if (method == "DELETE")
            favourites.removeAll(id);
        return ScriptedResponse::json(QJsonObject{{"IsFavorite", favourites.contains(id)}});
    }
    if (method == "POST" && (path == "/Sessions/Playing" || path == "/Sessions/Playing/Stopped"))
        return ScriptedResponse::empty();
    if (method == "POST" && parts.size() == 4 && path.startsWith(userPrefix + "/PlayedItems/")) {
        playCounts[parts[3]] += 1;
        // Removing the id first keeps it in the list once: with a, b in the list, playing b gives
        // b, a.
        playedOrder.removeAll(parts[3]);
        playedOrder.prepend(parts[3]);
        return ScriptedResponse::json(QJsonObject{{"Played", true}, {"PlayCount", playCounts[parts[3]]}});
    }
    if (method == "GET" && parts.size() == 4 && parts[0] == "Items" && parts[2] == "Images") {
        if (!withImage.contains(parts[1]))
            return ScriptedResponse::text("", 404);
        return ScriptedResponse::text(QByteArray("\x89PNG\r\n") + parts[1].toUtf8(), 200, "image/png");
    }
    if (method == "GET" && parts.size() == 3 && parts[0] == "Items" && parts[2] == "Download")
        return ScriptedResponse::text(audio, 200, "audio/mpeg");
    // Also reached by playlist paths with a method they do not serve.
    return ScriptedResponse::text("Not found", 404);
}

}  // namespace vestrel::test
