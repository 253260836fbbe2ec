/*
 * Talks to an Emby server over REST: songs, playlists, favourites, play reports, covers and files.
 * Operations usually wrap the building of their request in a lambda and hand it to safeRequest,
 * which signs in when needed, sends, and turns a failure into an empty optional; safeObjectRequest
 * and itemsAsSongs add the JSON and song steps on top. The shared state is the token and user id
 * set by login: the interceptor puts the token on requests, userPath puts the id into paths.
 * downloadSong and streamAddress stay outside that chain and use whatever sign-in exists.
 */
#include "sources/emby_client.h"

#include "core/center_message.h"
#include "core/logger.h"

namespace vestrel {

namespace {

// Request paths here begin with a slash, so one trailing slash of the base is dropped to keep the
// joined URL from holding two.
QString requestBase(const QString& baseUrl) { return baseUrl.endsWith(u'/') ? baseUrl.chopped(1) : baseUrl; }

const QString kSongFields = QStringLiteral(
    "Id,Name,Album,Artists,ArtistItems,AlbumArtist,RunTimeTicks,Genres,ProductionYear,IndexNumber,"
    "ParentIndexNumber,MediaSources,UserData");

}  // namespace

// baseUrl_ is passed on without std::move because requestBase reads it in the same argument list,
// where the order of evaluation is not fixed; a move could leave it empty there.
EmbyClient::EmbyClient(QString baseUrl_, QString username_, QString password_)
    : StreamClient(baseUrl_, std::move(username_), std::move(password_), SourceType::emby, requestBase(baseUrl_),
                   {{"Content-Type", "application/json"}, {"X-Emby-Authorization", authorizationHeader()}}) {
    httpClient->addCredentialHeader("X-Emby-Token");
    httpClient->addCredentialHeader("X-Emby-Authorization");
    // No token exists yet at construction, so the interceptor reads accessToken each time it runs.
    // It captures a bare this and must not run once the client is gone.
    httpClient->addInterceptor([this](HttpRequest& request) { applyInterceptor(request); });
}

QByteArray EmbyClient::authorizationHeader() {
    const auto param = [](const char* name, const QString& value) {
        return QByteArray(name) + "=\"" + value.toUtf8() + "\"";
    };
    return "MediaBrowser " + param("Client", QStringLiteral("Vestrel")) + ", " + param("Device", kDeviceLabel) + ", " +
           param("DeviceId", QStringLiteral("vestrel")) + ", " + param("Version", kVersion);
}

void EmbyClient::applyInterceptor(HttpRequest& request) const {
    if (accessToken)
        request.header("X-Emby-Token", accessToken->toUtf8());
}

// A missing user id leaves an empty segment, as in "/Users//Items". Call this inside a build
// lambda, which safeRequest runs after the sign-in, not while the lambda is being made.
QString EmbyClient::userPath(const QString& rest) const {
    return QStringLiteral("/Users/") + userId.value_or(QString()) + rest;
}

// Sends a sign-in even when a token exists, unless one is already under way; the test for being
// signed out is in safeRequest. A failure leaves the earlier token and user id in place.
QCoro::Task<bool> EmbyClient::login() {
    auto self = keepAlive();
    // Requests that find the client signed out share one sign-in.
    if (const auto pending = m_pendingLogin)
        co_return co_await *pending;
    const auto pending = std::make_shared<SharedResult<bool>>();
    // Stored before the first suspension on the network, so a caller that arrives meanwhile finds
    // it and waits instead of sending a second sign-in.
    m_pendingLogin = pending;

    HttpRequest request = makeRequest("POST", QStringLiteral("/Users/AuthenticateByName"));
    request.json(QJsonObject{{"Username", username}, {"Pw", password}});
    const HttpResponse response = co_await httpClient->send(std::move(request));
    bool result = false;
    if (response.isObject()) {
        const QJsonObject body = response.object();
        accessToken = jsonText(body.value("AccessToken"));
        userId = jsonText(body.value("User").toObject().value("Id"));
        result = true;
    } else {
        showCenterMessage(QStringLiteral("[EmbyClient] Login failed"));
        logger().output(QStringLiteral("[EmbyClient] Login failed: ") +
                        (response.ok() ? QStringLiteral("the answer is no JSON object") : response.error->message));
    }
    // Cleared before finish, so a caller arriving from then on starts a new sign-in instead of
    // taking this result. The comparison leaves a newer pending sign-in untouched. Both outcomes
    // must reach finish, or the waiting callers would be left without an answer.
    if (m_pendingLogin == pending)
        m_pendingLogin.reset();
    pending->finish(result);
    co_return result;
}

QCoro::Task<std::optional<HttpResponse>> EmbyClient::safeRequest(std::function<HttpRequest()> build,
                                                                 bool ignoreMessage) {
    auto self = keepAlive();
    // Either value counts as signed in. Nothing here clears the token or repeats a request, so an
    // error status ends as none without a new sign-in.
    if (!accessToken && !userId) {
        if (!co_await login())
            co_return std::nullopt;
    }
    HttpRequest request = build();
    HttpResponse response = co_await httpClient->send(std::move(request));
    if (response.hasData())
        co_return response;
    // A good status without usable data is a failure too, but one with no error to read, so it is
    // handled before response.error is dereferenced below.
    if (response.ok()) {
        if (!ignoreMessage)
            logger().output(QStringLiteral("\n[EmbyClient]\n[error]FormatException: the JSON answer is empty"));
        co_return std::nullopt;
    }
    if (!ignoreMessage) {
        const HttpError& error = *response.error;
        if (isTransportError(error))
            logger().output(QStringLiteral("\n[EmbyClient]\n[error]HttpError: ") + error.message +
                            QStringLiteral(" (") + error.statusText() + QStringLiteral("\n[data]") + error.bodyText() +
                            QStringLiteral(")"));
        else
            logger().output(QStringLiteral("\n[EmbyClient]\n[error]") + error.kindName() + QStringLiteral(": ") +
                            error.message);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QJsonObject>> EmbyClient::safeObjectRequest(std::function<HttpRequest()> build) {
    auto self = keepAlive();
    const auto response = co_await safeRequest(std::move(build));
    if (!response)
        co_return std::nullopt;
    // safeRequest has already dealt with logging its own failures, so a line is written here just
    // for an answer of the wrong shape.
    if (!response->isObject()) {
        const QString body = response->isJson ? QString::fromUtf8(response->bytes) : response->text;
        logger().output(QStringLiteral("\n[EmbyClient]\n[error]FormatException: the answer is no JSON object\n[data]") +
                        loggableBody(body));
        co_return std::nullopt;
    }
    co_return response->object();
}

// The "Items" of a guarded request as songs: none when the request fails or the body is
// no JSON object, an empty list when the object has no item list.
QCoro::Task<std::optional<SongList>> EmbyClient::itemsAsSongs(std::function<HttpRequest()> build) {
    auto self = keepAlive();
    const auto answer = co_await safeObjectRequest(std::move(build));
    if (!answer)
        co_return std::nullopt;
    co_return toSongs(normalize(answer->value("Items")).value_or(QJsonArray()));
}

// Passes through safeRequest, so a signed-out client signs in first, and a refused sign-in makes
// the ping false even when the server is reachable.
QCoro::Task<bool> EmbyClient::ping() {
    auto self = keepAlive();
    const std::function<HttpRequest()> build = [] { return makeRequest("GET", QStringLiteral("/System/Info/Public")); };
    co_return (co_await safeRequest(build)).has_value();
}

QCoro::Task<std::optional<SongList>> EmbyClient::getSongs(int limit, int offset) {
    auto self = keepAlive();
    const std::function<HttpRequest()> build = [this, limit, offset] {
        return makeRequest("GET", userPath(QStringLiteral("/Items")),
                           {{"SearchTerm", QString()},
                            {"IncludeItemTypes", "Audio"},
                            {"Recursive", true},
                            {"StartIndex", offset},
                            {"Limit", limit},
                            {"Fields", kSongFields}});
    };
    auto songs = co_await itemsAsSongs(build);
    // The log gives a running total, not the size of the page: 120 songs at offset 500 are
    // reported as 620.
    if (songs && !songs->isEmpty())
        logger().output(QStringLiteral("[Emby] Fetched %1 songs...").arg(offset + songs->size()));
    co_return songs;
}

// Zero also stands for a failed request and for a missing or non-numeric count, so it does not
// prove that the library is empty.
QCoro::Task<int> EmbyClient::getSongCount() {
    auto self = keepAlive();
    const std::function<HttpRequest()> build = [] { return makeRequest("GET", QStringLiteral("/Items/Counts")); };
    const auto answer = co_await safeObjectRequest(build);
    if (!answer)
        co_return 0;
    co_return answer->value("SongCount").toInt(0);
}

QCoro::Task<std::optional<QList<ServerPlaylist>>> EmbyClient::getPlaylists() {
    auto self = keepAlive();
    const std::function<HttpRequest()> build = [this] {
        return makeRequest("GET", userPath(QStringLiteral("/Items")),
                           {{"IncludeItemTypes", "Playlist"}, {"Recursive", true}});
    };
    const auto answer = co_await safeObjectRequest(build);
    if (!answer)
        co_return std::nullopt;
    co_return toPlaylists(answer->value("Items"), QStringLiteral("Name"), QStringLiteral("Id"),
                          QStringLiteral("EmbyClient"));
}

QCoro::Task<std::optional<SongList>> EmbyClient::getPlaylistSongs(QString id) {
    auto self = keepAlive();
    const std::function<HttpRequest()> build = [id] {
        return makeRequest("GET", QStringLiteral("/Playlists/") + id + QStringLiteral("/Items"));
    };
    co_return co_await itemsAsSongs(build);
}

QCoro::Task<std::optional<QString>> EmbyClient::createPlaylist(QString name) {
    auto self = keepAlive();
    const std::function<HttpRequest()> build = [name] {
        return makeRequest("POST", QStringLiteral("/Playlists"),
                           {{"Name", name}, {"Ids", QString()}, {"MediaType", "Audio"}});
    };
    const auto answer = co_await safeObjectRequest(build);
    if (!answer)
        co_return std::nullopt;
    co_return jsonText(answer->value("Id"));
}

// Playlists are deleted through the general item path, and nothing here checks what the id stands
// for, so the caller must pass the id of a playlist.
QCoro::Task<bool> EmbyClient::deletePlaylist(QString id) {
    auto self = keepAlive();
    const std::function<HttpRequest()> build = [id] { return makeRequest("DELETE", QStringLiteral("/Items/") + id); };
    co_return (co_await safeRequest(build)).has_value();
}

// Replaces the whole content: read the present entries, remove them, add ids in batches. These are
// separate requests, so false after the removal means the server already holds a changed list;
// calling again with the full ids starts over from what is there.
QCoro::Task<bool> EmbyClient::updatePlaylistSongs(QString id, QStringList ids) {
    auto self = keepAlive();
    const QString path = QStringLiteral("/Playlists/") + id + QStringLiteral("/Items");
    if (!co_await getPlaylistSongs(id))
        co_return false;
    // The playlist's entries, removed by their entry ids.
    const std::function<HttpRequest()> readEntries = [path] { return makeRequest("GET", path); };
    const auto entries = co_await safeObjectRequest(readEntries);
    // Without the entries nothing can be removed: adding would only append to them.
    if (!entries)
        co_return false;
    QStringList entryIds;
    for (const QJsonValue& item : normalize(entries->value("Items")).value_or(QJsonArray())) {
        const QJsonObject object = item.toObject();
        // Removal works by entry, not by song: a song listed twice has one item id but two
        // entries, and each needs its own id. The item id is the fallback for an entry without
        // one.
        auto entryId = jsonText(object.value("PlaylistItemId"));
        if (!entryId)
            entryId = jsonText(object.value("Id"));
        if (entryId)
            entryIds.append(*entryId);
    }
    if (!entryIds.isEmpty()) {
        const QString joined = entryIds.join(u',');
        const std::function<HttpRequest()> removeEntries = [path, joined] {
            return makeRequest("DELETE", path, {{"EntryIds", joined}});
        };
        if (!co_await safeRequest(removeEntries))
            co_return false;
    }
    // 250 ids go out as 100, 100 and 50, starting at 0, 100 and 200. Each request is awaited
    // before the next, so the batches arrive in the order of ids. With no ids the loop is skipped
    // and the playlist stays empty.
    for (qsizetype start = 0; start < ids.size(); start += kPlaylistBatch) {
        const QString joined = ids.mid(start, kPlaylistBatch).join(u',');
        const std::function<HttpRequest()> addBatch = [path, joined] {
            return makeRequest("POST", path, {{"Ids", joined}});
        };
        if (!co_await safeRequest(addBatch))
            co_return false;
    }
    co_return true;
}

QCoro::Task<std::optional<SongList>> EmbyClient::getStarredSongs() {
    auto self = keepAlive();
    const std::function<HttpRequest()> build = [this] {
        return makeRequest("GET", userPath(QStringLiteral("/Items")),
                           {{"IncludeItemTypes", "Audio"}, {"Recursive", true}, {"Filters", "IsFavorite"}});
    };
    co_return co_await itemsAsSongs(build);
}

// Compares raw item ids and not the result of getStarredSongs, since an item that makes no song
// would be missing there and could not be unmarked.
QCoro::Task<bool> EmbyClient::updateStarredSongs(QStringList ids) {
    auto self = keepAlive();
    const std::function<HttpRequest()> readFavourites = [this] {
        return makeRequest("GET", userPath(QStringLiteral("/Items")),
                           {{"IncludeItemTypes", "Audio"}, {"Recursive", true}, {"Filters", "IsFavorite"}});
    };
    const auto favourites = co_await safeObjectRequest(readFavourites);
    if (!favourites)
        co_return false;
    QStringList current;
    for (const QJsonValue& item : normalize(favourites->value("Items")).value_or(QJsonArray())) {
        if (const auto id = jsonText(item.toObject().value("Id")))
            current.append(*id);
    }
    // Only the difference is sent, so a failure halfway never empties the favourites.
    const ListChange change = differenceOf(current, ids);
    // With a, b and c marked and b and d wanted, a and c are unmarked, d is marked and b causes no
    // request. The first failure stops the run; calling again compares with the server's state
    // anew and sends what is left.
    for (const QString& id : change.removed) {
        const std::function<HttpRequest()> unmark = [this, id] {
            return makeRequest("DELETE", userPath(QStringLiteral("/FavoriteItems/") + id));
        };
        if (!co_await safeRequest(unmark))
            co_return false;
    }
    for (const QString& id : change.added) {
        const std::function<HttpRequest()> mark = [this, id] {
            return makeRequest("POST", userPath(QStringLiteral("/FavoriteItems/") + id));
        };
        if (!co_await safeRequest(mark))
            co_return false;
    }
    co_return true;
}

// Reports one play as start, stop and mark as played, in that order. The song id doubles as
// PlaySessionId, which ties the stop to the start. The outcomes are ignored: after a failure the
// next report is still sent, and the result is true either way.
QCoro::Task<bool> EmbyClient::scrobble(QString id) {
    auto self = keepAlive();
    const std::function<HttpRequest()> playing = [id] {
        HttpRequest request = makeRequest("POST", QStringLiteral("/Sessions/Playing"));
        request.json(QJsonObject{{"ItemId", id},
                                 {"PlaySessionId", id},
                                 {"CanSeek", true},
                                 {"IsPaused", false},
                                 {"IsMuted", false},
                                 {"PositionTicks", 0},
                                 {"PlayMethod", "DirectPlay"}});
        return request;
    };
    co_await safeRequest(playing);
    const std::function<HttpRequest()> stopped = [id] {
        HttpRequest request = makeRequest("POST", QStringLiteral("/Sessions/Playing/Stopped"));
        request.json(QJsonObject{{"ItemId", id}, {"PlaySessionId", id}});
        return request;
    };
    co_await safeRequest(stopped);
    const std::function<HttpRequest()> played = [this, id] {
        return makeRequest("POST", userPath(QStringLiteral("/PlayedItems/") + id));
    };
    co_await safeRequest(played);
    co_return true;
}

// Messages are switched off for this request, so an item without a picture leaves no log line. A
// failed sign-in still does, as login logs by itself.
QCoro::Task<std::optional<QByteArray>> EmbyClient::getPictureBytes(QString key) {
    auto self = keepAlive();
    const std::function<HttpRequest()> build = [key] {
        HttpRequest request = makeRequest("GET", QStringLiteral("/Items/") + key + QStringLiteral("/Images/Primary"));
        request.responseType = HttpResponseType::bytes;
        return request;
    };
    const auto response = co_await safeRequest(build, true);
    if (!response || response->bytes.isEmpty())
        co_return std::nullopt;
    co_return response->bytes;
}

QCoro::Task<QString> EmbyClient::getLyricsById(QString) { co_return QString(); }

// Goes past safeRequest, so no sign-in happens here: the client must be signed in beforehand.
QCoro::Task<bool> EmbyClient::downloadSong(QString id, QString savePath) {
    auto self = keepAlive();
    HttpRequest request = makeRequest("GET", QStringLiteral("/Items/") + id + QStringLiteral("/Download"),
                                      {{"api_key", accessToken.value_or(QString())}});
    // Narrower than the 2xx range: a 204 or 206 brings no complete file and must not be saved as a
    // song.
    request.validateStatus = [](int status) { return status == 200; };
    const HttpResponse response = co_await httpClient->download(std::move(request), savePath);
    if (response.ok())
        co_return true;
    logger().output(QStringLiteral("[EmbyClient] Download failed: ") + response.error->message);
    co_return false;
}

// User id and token go into the query, so the address works with an empty header list. The token
// is the one at the time of the call: ask again after a new sign-in, and keep the URL out of logs.
StreamAddress EmbyClient::streamAddress(const QString& songId) const {
    return {httpClient->baseUrl() + QStringLiteral("/Audio/") + songId + QStringLiteral("/stream?UserId=") +
                userId.value_or(QString()) + QStringLiteral("&api_key=") + accessToken.value_or(QString()) +
                QStringLiteral("&static=true"),
            {}};
}

QCoro::Task<std::optional<SongList>> EmbyClient::getRecentlySongs() { return getHistorySongs(true); }
QCoro::Task<std::optional<SongList>> EmbyClient::getFrequentlySongs() { return getHistorySongs(false); }

QCoro::Task<std::optional<SongList>> EmbyClient::getHistorySongs(bool recent) {
    auto self = keepAlive();
    const std::function<HttpRequest()> build = [this, recent] {
        return makeRequest("GET", userPath(QStringLiteral("/Items")),
                           {{"SearchTerm", QString()},
                            {"SortBy", recent ? "DatePlayed" : "PlayCount"},
                            {"SortOrder", "Descending"},
                            {"IncludeItemTypes", "Audio"},
                            {"Recursive", true},
                            {"StartIndex", 0},
                            {"Limit", 100}});
    };
    const auto answer = co_await safeObjectRequest(build);
    if (!answer)
        co_return std::nullopt;
    SongList songs;
    for (const QJsonValue& item : normalize(answer->value("Items")).value_or(QJsonArray())) {
        const QJsonObject object = item.toObject();
        // Sorting alone does not leave out songs that were never played. The limit of 100 applies
        // before this filter, so with 30 unplayed among 100 items at most 70 songs remain. Missing
        // "UserData" counts as not played.
        if (object.value("UserData").toObject().value("Played").toBool() != true)
            continue;
        const auto id = jsonText(object.value("Id"));
        if (SongPtr song = id ? librarySong(*id) : nullptr)
            songs.append(song);
    }
    co_return songs;
}

}  // namespace vestrel
