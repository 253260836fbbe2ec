/*
 * Plays a Feiniu Music server from memory: one handler strips the API prefix, serves sign-in,
 * checks the token cookie and then compares the remaining path with each route in turn. Most
 * refusals travel as a code in the JSON body under HTTP status 200, so a client has to read the
 * body to notice them. Playlists, favourites and history hold only track guids, which become full
 * tracks when a list is answered. After sign-in the routes look at the path alone, not at the HTTP
 * method.
 */
#include "fake_feiniu_server.h"

#include <QCryptographicHash>

#include <algorithm>

namespace vestrel::test {

FakeFeiniuServer::FakeFeiniuServer() {
    http.setHandler([this](const RecordedRequest& request) { return handle(request); });
}

QJsonObject FakeFeiniuServer::track(const QString& guid, const QString& title) {
    return QJsonObject{{"guid", guid}, {"title", title}, {"duration", 200000}};
}

// A call without an argument passes a default QJsonValue, which is null and not undefined, so its
// body still has "data": null. The key is left out only for an undefined value.
ScriptedResponse FakeFeiniuServer::ok(const QJsonValue& data) {
    QJsonObject body{{"code", 0}, {"msg", "success"}};
    if (!data.isUndefined())
        body.insert("data", data);
    return ScriptedResponse::json(body);
}

ScriptedResponse FakeFeiniuServer::code(int code, const QString& message) {
    return ScriptedResponse::json(QJsonObject{{"code", code}, {"msg", message}});
}

// Pages count from 1. With 120 tracks, page 3 of size 50 starts at 100, holds indexes 100 to 119,
// and has no more because 150 is not below 120. Page 0 gives a negative start, which the test of i
// turns into an empty list instead of a bad index.
ScriptedResponse FakeFeiniuServer::page(const QList<QJsonObject>& all, int page, int size) {
    QJsonArray list;
    const qsizetype start = qsizetype(page - 1) * size;
    for (qsizetype i = start; i >= 0 && i < all.size() && i < start + size; ++i)
        list.append(all[i]);
    return ok(QJsonObject{{"list", list}, {"total", all.size()}, {"hasMore", start + size < all.size()}});
}

QJsonObject FakeFeiniuServer::trackById(const QString& guid) const {
    const auto found =
        std::find_if(tracks.begin(), tracks.end(), [&](const auto& t) { return t.value("guid").toString() == guid; });
    // A guid that is not in the library gets a made-up track, so a test can fill a playlist or the
    // history with guids alone.
    return found != tracks.end() ? *found : track(guid, QStringLiteral("Track ") + guid);
}

QList<QJsonObject> FakeFeiniuServer::tracksOf(const QStringList& ids) const {
    QList<QJsonObject> list;
    for (const QString& id : ids)
        list.append(trackById(id));
    return list;
}

ScriptedResponse FakeFeiniuServer::handle(const RecordedRequest& request) {
    if (intercept) {
        if (auto answer = intercept(request))
            return *answer;
    }
    if (!request.path.startsWith(kApi + "/"))
        return ScriptedResponse::text("Not found", 404);
    // The prefix goes but its following slash stays: "/music/api/v1/user/me" becomes "/user/me".
    const QString path = request.path.mid(kApi.size());
    const QJsonObject body = request.jsonBody();
    if (path == "/user/password-login" && request.method == "POST") {
        // Refused sign-ins are counted and leave their device id too, so both records grow
        // together.
        ++logins;
        deviceIds.append(body.value("deviceId").toString());
        // The client must send the digest as lower-case hex of the UTF-8 password, since the
        // comparison below is exact.
        const QString digest =
            QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex());
        ScriptedResponse r = code(10001, "wrong user name or password");
        if (body.value("username").toString() == user && body.value("password").toString() == digest) {
            // Each sign-in adds a token and earlier ones go on working until expireTokens() clears
            // them all.
            const QString token = QStringLiteral("tok-%1").arg(m_next++);
            validTokens.append(token);
            r = ok(QJsonObject{{"userToken", token}});
        }
        r.delayMs = loginDelayMs;
        return r;
    }
    if (!validTokens.contains(request.cookie("music-token")))
        return expireWith401 ? ScriptedResponse::text("unauthorised", 401) : code(99999, "token expired");

    // A missing parameter converts to 0, and a size of 0 makes an empty page.
    const int pageNo = request.queryValue("page").toInt();
    const int size = request.queryValue("size").toInt();
    if (path == "/user/me")
        return ok(QJsonObject{{"username", user}});
    if (path == "/track/list")
        return page(tracks, pageNo, size);
    if (path == "/playlist/list") {
        QJsonArray list;
        for (auto it = playlists.begin(); it != playlists.end(); ++it)
            list.append(QJsonObject{{"guid", it.key()}, {"name", it->name}});
        return ok(QJsonObject{{"list", list}});
    }
    if (path == "/track/playlist-detail/list") {
        const QString guid = request.queryValue("playlistGUID");
        if (!playlists.contains(guid))
            return code(404, "no such playlist");
        return page(tracksOf(playlists[guid].ids), pageNo, size);
    }
    if (path == "/playlist/create") {
        const QString guid = QStringLiteral("pl-%1").arg(m_next++);
        playlists.insert(guid, Playlist{body.value("name").toString(), {}});
        return ok(QJsonObject{{"guid", guid}});
    }
    const QString guid = body.value("guid").toString();
    if (path == "/playlist/delete")
        return playlists.remove(guid) ? ok() : code(404, "no such playlist");
    if (path == "/playlist/remove-track" || path == "/playlist/add-track") {
        // Keeps operator[] below from creating a playlist for an unknown guid.
        if (!playlists.contains(guid))
            return code(404, "no such playlist");
        for (const QJsonValue& id : body.value("trackGUIDs").toArray()) {
            // Adding allows repeats, while removing takes out every copy: a, b, a without a leaves
            // b.
            if (path == "/playlist/add-track")
                playlists[guid].ids.append(id.toString());
            else
                playlists[guid].ids.removeAll(id.toString());
        }
        return ok();
    }
    if (path == "/favorite-track/list")
        return page(tracksOf(favourites), pageNo, size);
    if (path == "/favorite-track/create" || path == "/favorite-track/delete") {
        const QString id = body.value("trackGUID").toString();
        // Done for both paths, so marking a favourite again moves it to the front instead of
        // listing it twice.
        favourites.removeAll(id);
        if (path == "/favorite-track/create")
            favourites.prepend(id);
        return ok();
    }
    if (path == "/event/report") {
        for (const QJsonValue& event : body.value("events").toArray()) {
            events.append(event.toObject());
            // Whatever kind of event it is, its track moves to the front of the history. Events
            // for a and then b leave b before a.
            const QString id = event.toObject().value("payload").toObject().value("trackGUID").toString();
            history.removeAll(id);
            history.prepend(id);
        }
        return ok();
    }
    if (path == "/play-history/list")
        return page(tracksOf(history), pageNo, size);
    if (path == "/lyric/list")
        return ok(lyricData.value(request.queryValue("trackGUID"), QJsonObject{{"list", QJsonArray()}}));
    if (path == "/static/cover") {
        const QString id = request.queryValue("coverId");
        if (!covers.contains(id))
            return code(404, "no cover");
        return ScriptedResponse::text(QByteArray("\x89PNG") + id.toUtf8(), 200, "image/png");
    }
    if (path == "/track/stream")
        return ScriptedResponse::text(audio, 200, "audio/flac");
    return code(404, "unknown path");
}

}  // namespace vestrel::test
