/*
 * Talks to a Subsonic-style REST server for songs, playlists, stars, covers, lyrics, play reports
 * and downloads. Apart from stream addresses and downloads, each call runs through safeRequest,
 * which signs the query, sends it, unwraps the "subsonic-response" object and logs failures, so
 * the callers only pick fields out of the result. Two members carry over between calls: the API
 * version, lowered when the server announces an older one, and a flag that sends lyrics lookups
 * the older way. Edits of playlists and stars clear first and then refill in ordered batches. The
 * last part turns structured lyrics into LRC text.
 */
#include "sources/navidrome_client.h"

#include "core/center_message.h"
#include "core/logger.h"
#include "core/path_utils.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <map>

namespace vestrel {

namespace {

// Lists need their own branch because QVariant::toString gives nothing for a list of several
// entries; positions 4 and 3 are logged as "[4, 3]".
QString variantText(const QVariant& value) {
    if (value.typeId() == QMetaType::QStringList)
        return QLatin1Char('[') + value.toStringList().join(QStringLiteral(", ")) + QLatin1Char(']');
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

// The request's own query for log lines, e.g. "{id: 1, name: Mix}".
QString queryText(const HttpQuery& query) {
    // Receives the caller's query before params() merges in the user name, token and salt, which
    // is what keeps those out of the log.
    QStringList parts;
    for (const auto& [key, value] : query)
        parts.append(key + QStringLiteral(": ") + variantText(value));
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// The first lines of a failure entry; the authentication parameters never appear.
QString logHead(const QString& path, const HttpQuery& query, const std::optional<NavidromeClient::Options>& options) {
    QString optionsText = QStringLiteral("null");
    if (options)
        optionsText = options->bytes ? QStringLiteral("{responseType: bytes}") : QStringLiteral("{}");
    return QStringLiteral("\n[NavidromeClient]\n[request]") + path + QStringLiteral("\n[query]") +
           (query.isEmpty() ? QStringLiteral("null") : queryText(query)) + QStringLiteral("\n[options]") + optionsText;
}

// Anything that is not a JSON number counts as 0. The lyrics code relies on this: an absent offset
// shifts nothing.
qint64 intOf(const QJsonValue& value) { return value.isDouble() ? truncatedInt(value.toDouble()) : 0; }

}  // namespace

// The base URL goes to two constructor arguments, so it is copied both times; moving it into one
// could leave the other empty. The user name and password are used once and can be moved.
NavidromeClient::NavidromeClient(QString baseUrl_, QString username_, QString password_)
    : StreamClient(baseUrl_, std::move(username_), std::move(password_), SourceType::navidrome, baseUrl_) {}

// The bound 36 is the number of characters in kDigits without the terminating zero, so the index
// runs from 0 to 35. Change both together.
QString NavidromeClient::randomSalt() {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString salt;
    for (int i = 0; i < 8; ++i)
        salt += QLatin1Char(kDigits[QRandomGenerator::global()->bounded(36)]);
    return salt;
}

// The token is the hex MD5 of the password followed by the salt, as UTF-8. The server repeats that
// calculation, so the salt sent must be the one hashed here, and each call draws a new one.
// params() depends on this list having exactly six entries.
HttpQuery NavidromeClient::buildParams() const {
    const QString salt = randomSalt();
    const QString token =
        QString::fromLatin1(QCryptographicHash::hash((password + salt).toUtf8(), QCryptographicHash::Md5).toHex());
    return {{"u", username}, {"t", token}, {"s", salt}, {"v", m_apiVersion}, {"c", kClientName}, {"f", "json"}};
}

// Merges the caller's parameters into the six standard ones. A caller's key that equals a standard
// key replaces its value in place; any other is appended, even when the caller repeats it, so
// repeated parameters survive.
HttpQuery NavidromeClient::params(const HttpQuery& extra) const {
    HttpQuery result = buildParams();
    for (const auto& [key, value] : extra) {
        // Only the first six entries are searched, so appended ones never overwrite each other.
        // The iterators are taken anew on each pass because append may move the list's storage.
        const auto same =
            std::find_if(result.begin(), result.begin() + 6, [&](const auto& p) { return p.first == key; });
        if (same != result.begin() + 6)
            same->second = value;
        else
            result.append(qMakePair(key, value));
    }
    return result;
}

// The address carries the authentication parameters in its query and differs on each call because
// of the fresh salt, so two addresses of the same song do not compare equal. Full encoding keeps
// escapes such as "%2B" intact in the text.
QString NavidromeClient::getStreamUrl(const QString& id) const {
    // The base URL's path stays, as it does for the API requests.
    return httpClient->buildUrl(QStringLiteral("/rest/stream.view"), params({{"id", id}})).toString(QUrl::FullyEncoded);
}

StreamAddress NavidromeClient::streamAddress(const QString& songId) const { return {getStreamUrl(songId), {}}; }

// The version only ever moves down: an equal or newer announcement, a missing one, or one that
// cannot be compared leaves it as it is. Later requests pick up the change through buildParams().
void NavidromeClient::noteAnnouncedVersion(const QJsonObject& answer) {
    const QString announced = answer.value("version").toString();
    const std::optional<int> order = compareVersion(announced, m_apiVersion);
    if (announced.isEmpty() || !order || *order >= 0)
        return;
    logger().output(QStringLiteral("[NavidromeClient] The server speaks API ") + announced +
                    QStringLiteral(", requests use that version"));
    m_apiVersion = announced;
}

// Yields the response on success and std::nullopt on any failure, which is logged here. Strings
// are taken by value because the coroutine still reads them after it was suspended. `errorCode` is
// written after the wait too, so the variable behind it must outlive the call; callers point it at
// a local and await at once. `errorMessage` is shown for failed requests and unreadable answers,
// not for an error the server itself reports.
QCoro::Task<std::optional<HttpResponse>> NavidromeClient::safeRequest(QString path, HttpQuery query,
                                                                      std::optional<Options> options,
                                                                      QString errorMessage, bool showRealError,
                                                                      int* errorCode) {
    // Held until the coroutine ends, since the code after the wait still uses members of this
    // object.
    auto self = keepAlive();
    // Set before anything can fail: -1 stays for success, for a failed request and for an error
    // without a numeric code.
    if (errorCode)
        *errorCode = -1;
    HttpRequest request = makeRequest("GET", path, params(query));
    const bool bytes = options && options->bytes;
    if (bytes)
        request.responseType = HttpResponseType::bytes;
    HttpResponse response = co_await httpClient->send(std::move(request));

    // Built from the caller's `query`, not from the signed one that was sent.
    const QString head = logHead(path, query, options);
    const auto failed = [&](const QString& entry) {
        logger().output(head + entry);
        if (!errorMessage.isEmpty())
            showCenterMessage(errorMessage, kMessageMs);
    };
    if (!response.ok()) {
        const HttpError& error = *response.error;
        if (isTransportError(error))
            failed(QStringLiteral("\n[error]HttpError: ") + error.message + QStringLiteral(" (") + error.statusText() +
                   QStringLiteral("\n[data]") + error.bodyText() + QStringLiteral(")"));
        else
            failed(QStringLiteral("\n[error]") + error.kindName() + QStringLiteral(": ") + error.message);
        co_return std::nullopt;
    }
    // Raw answers leave before the envelope is examined, so a server error inside such a body
    // counts as success here. The caller has to inspect the bytes, as getPictureBytes does.
    if (bytes)
        co_return response;
    // object() is empty when the body is not a JSON object, so an HTML page sent with a success
    // status also ends in the branch below.
    const QJsonValue answer = response.object().value("subsonic-response");
    if (!answer.isObject()) {
        failed(QStringLiteral("\n[error]FormatException: the body is no Subsonic answer"));
        co_return std::nullopt;
    }
    const QJsonObject object = answer.toObject();
    // Has to come before the status check: an answer that refuses the client's version is a failed
    // one, and ping() needs the version it names.
    noteAnnouncedVersion(object);
    if (object.value("status").toString() == QLatin1String("ok")) {
        // Replaces the whole document with the inner object, so callers read fields such as
        // "playlists" directly from response->object().
        response.json = object;
        co_return response;
    }
    // The error entry may be missing or of another type; toObject() then gives an empty object,
    // the code stays at -1 and the log says "Unknown error".
    const QJsonValue message = object.value("error").toObject().value("message");
    const QJsonValue code = object.value("error").toObject().value("code");
    if (errorCode && code.isDouble())
        *errorCode = code.toInt();
    logger().output(head + QStringLiteral("\n[error]") +
                    (message.isString() ? message.toString() : QStringLiteral("Unknown error")));
    // A refused version is asked again in the version the answer named.
    if (showRealError && message.isString() && !(code.isDouble() && code.toInt() == kClientTooNewCode))
        showCenterMessage(message.toString(), kMessageMs);
    co_return std::nullopt;
}

// Reads `list` inside `container`, for example "entry" inside "playlist". A value that normalize
// cannot turn into an array counts as an empty list, so callers get no songs rather than a
// failure.
SongList NavidromeClient::songsOf(const QJsonObject& response, const QString& container, const QString& list) const {
    return toSongs(normalize(response.value(container).toObject().value(list)).value_or(QJsonArray()));
}

// Makes at most two requests. The second happens only if the server refused the version as too new
// and safeRequest has lowered m_apiVersion meanwhile; without a lower version the same request
// would just be refused again.
QCoro::Task<bool> NavidromeClient::ping() {
    auto self = keepAlive();
    // A server that refuses a newer client still announces its own version: the ping is
    // asked once more in that version.
    const QString sent = m_apiVersion;
    int code = -1;
    const auto first = co_await safeRequest(QStringLiteral("/rest/ping.view"), {}, std::nullopt, {}, true, &code);
    if (first)
        co_return true;
    if (code != kClientTooNewCode || m_apiVersion == sent)
        co_return false;
    // No error code is asked for this time: the outcome of the second ping is final.
    co_return (co_await safeRequest(QStringLiteral("/rest/ping.view"), {}, std::nullopt, {}, true)).has_value();
}

// Fetches one page of songs; albums and artists are asked for with a count of 0. std::nullopt
// means the request failed, while an empty list means the page held no songs, so a paging caller
// can tell the two apart.
QCoro::Task<std::optional<SongList>> NavidromeClient::getSongs(int limit, int offset) {
    auto self = keepAlive();
    const HttpQuery query{
        {"query", QString()}, {"albumCount", 0}, {"artistCount", 0}, {"songCount", limit}, {"songOffset", offset}};
    const auto response = co_await safeRequest(QStringLiteral("/rest/search3.view"), query, std::nullopt,
                                               QStringLiteral("Failed to fetch songs"));
    if (!response)
        co_return std::nullopt;
    SongList songs = songsOf(response->object(), QStringLiteral("searchResult3"), QStringLiteral("song"));
    // The number logged is the running total: 200 songs at offset 500 are reported as 700.
    if (!songs.isEmpty())
        logger().output(QStringLiteral("[Navidrome] Fetched %1 songs...").arg(offset + songs.size()));
    co_return songs;
}

// Takes the count from the scan status instead of listing the songs. A failed request and a
// missing count both give 0, so 0 does not prove an empty library.
QCoro::Task<int> NavidromeClient::getSongCount() {
    auto self = keepAlive();
    const auto response = co_await safeRequest(QStringLiteral("/rest/getScanStatus.view"));
    if (!response)
        co_return 0;
    co_return static_cast<int>(intOf(response->object().value("scanStatus").toObject().value("count")));
}

QCoro::Task<std::optional<QList<ServerPlaylist>>> NavidromeClient::getPlaylists() {
    auto self = keepAlive();
    const auto response = co_await safeRequest(QStringLiteral("/rest/getPlaylists.view"));
    if (!response)
        co_return std::nullopt;
    const QJsonValue playlists = response->object().value("playlists");
    // Older servers write a list without playlists as an empty object.
    if (playlists.isObject() && !playlists.toObject().contains("playlist"))
        co_return QList<ServerPlaylist>();
    co_return toPlaylists(playlists.toObject().value("playlist"), QStringLiteral("name"), QStringLiteral("id"),
                          QStringLiteral("NavidromeClient"));
}

QCoro::Task<std::optional<SongList>> NavidromeClient::getPlaylistSongs(QString id) {
    auto self = keepAlive();
    const HttpQuery query{{"id", id}};
    const auto response = co_await safeRequest(QStringLiteral("/rest/getPlaylist.view"), query);
    if (!response)
        co_return std::nullopt;
    co_return songsOf(response->object(), QStringLiteral("playlist"), QStringLiteral("entry"));
}

// Uses the id in the answer when there is one. Otherwise the playlist is looked up by name, which
// costs a second request.
QCoro::Task<std::optional<QString>> NavidromeClient::createPlaylist(QString name) {
    auto self = keepAlive();
    const HttpQuery query{{"name", name}};
    const auto response = co_await safeRequest(QStringLiteral("/rest/createPlaylist.view"), query);
    if (!response)
        co_return std::nullopt;
    if (const auto id = jsonText(response->object().value("playlist").toObject().value("id")))
        co_return id;
    co_return co_await findCreatedPlaylist(name);
}

QCoro::Task<std::optional<QString>> NavidromeClient::findCreatedPlaylist(QString name) {
    auto self = keepAlive();
    const auto response = co_await safeRequest(QStringLiteral("/rest/getPlaylists.view"));
    if (!response)
        co_return std::nullopt;
    // Of several playlists with the name, the one created last (ISO times compare as
    // text); without times, the last one listed.
    std::optional<QString> found;
    QString foundCreated;
    const QJsonValue list = response->object().value("playlists").toObject().value("playlist");
    for (const QJsonValue& item : normalize(list).value_or(QJsonArray())) {
        const QJsonObject playlist = item.toObject();
        const auto id = jsonText(playlist.value("id"));
        const QString created = playlist.value("created").toString();
        // ">=" rather than ">" lets a later entry win a tie. Two entries without a time both
        // compare as empty text, so the second replaces the first. An entry without a time never
        // replaces one that has a time.
        if (id && playlist.value("name").toString() == name && (!found || created >= foundCreated)) {
            found = id;
            foundCreated = created;
        }
    }
    if (!found)
        logger().output(QStringLiteral("[NavidromeClient] The created playlist is not listed: ") + name);
    co_return found;
}

QCoro::Task<bool> NavidromeClient::deletePlaylist(QString id) {
    auto self = keepAlive();
    const HttpQuery query{{"id", id}};
    co_return (co_await safeRequest(QStringLiteral("/rest/deletePlaylist.view"), query)).has_value();
}

// Sends `values` as repeated `key` parameters, at most kBatch per request, each request with the
// `fixed` parameters in front. Batches run strictly one after another, which both callers need for
// their order. An empty list sends nothing and counts as success. The first failure stops the run;
// batches already accepted are not undone.
QCoro::Task<bool> NavidromeClient::sendBatches(QString path, HttpQuery fixed, QString key, QStringList values) {
    auto self = keepAlive();
    for (qsizetype start = 0; start < values.size(); start += kBatch) {
        HttpQuery query = fixed;
        query.append(qMakePair(key, QVariant(values.mid(start, kBatch))));
        if (!co_await safeRequest(path, query))
            co_return false;
    }
    co_return true;
}

// Reads the current length, removes each position, then adds `ids` in the given order. The adding
// starts only after the whole removal succeeded. Empty `ids` just clear the playlist.
QCoro::Task<bool> NavidromeClient::updatePlaylistSongs(QString id, QStringList ids) {
    auto self = keepAlive();
    // Subsonic edits playlists by position: empty it from the end, then fill it. Every
    // entry of the server counts, also one that makes no song here.
    const HttpQuery query{{"id", id}};
    const auto current = co_await safeRequest(QStringLiteral("/rest/getPlaylist.view"), query);
    if (!current)
        co_return false;
    const qsizetype count =
        normalize(current->object().value("playlist").toObject().value("entry")).value_or(QJsonArray()).size();
    // Highest position first: removing an entry shifts only those behind it, so the positions in
    // later batches still fit. Five entries give 4, 3, 2, 1, 0; counting upward, position 0 in a
    // first batch would shift the rest for the next one.
    QStringList positions;
    for (qsizetype i = count - 1; i >= 0; --i)
        positions.append(QString::number(i));
    const QString path = QStringLiteral("/rest/updatePlaylist.view");
    const HttpQuery playlist{{"playlistId", id}};
    if (!co_await sendBatches(path, playlist, QStringLiteral("songIndexToRemove"), positions))
        co_return false;
    co_return co_await sendBatches(path, playlist, QStringLiteral("songIdToAdd"), ids);
}

QCoro::Task<std::optional<SongList>> NavidromeClient::getStarredSongs() {
    auto self = keepAlive();
    const auto response = co_await safeRequest(QStringLiteral("/rest/getStarred2.view"));
    if (!response)
        co_return std::nullopt;
    co_return songsOf(response->object(), QStringLiteral("starred2"), QStringLiteral("song"));
}

// Unstars everything the server lists and then stars `ids` anew, because the order of the list
// follows from the order of starring. Songs that are in both lists are therefore unstarred and
// starred again.
QCoro::Task<bool> NavidromeClient::updateStarredSongs(QStringList ids) {
    auto self = keepAlive();
    const auto response = co_await safeRequest(QStringLiteral("/rest/getStarred2.view"));
    if (!response)
        co_return false;
    QStringList current;
    for (const QJsonValue& song :
         normalize(response->object().value("starred2").toObject().value("song")).value_or(QJsonArray())) {
        if (const auto id = jsonText(song.toObject().value("id")))
            current.append(*id);
    }
    if (!co_await sendBatches(QStringLiteral("/rest/unstar.view"), {}, QStringLiteral("id"), current))
        co_return false;
    // Starred last is listed first: star in reverse so the newest-first order is `ids`.
    QStringList reversed(ids.rbegin(), ids.rend());
    co_return co_await sendBatches(QStringLiteral("/rest/star.view"), {}, QStringLiteral("id"), reversed);
}

QCoro::Task<bool> NavidromeClient::scrobble(QString id) {
    auto self = keepAlive();
    const HttpQuery query{{"id", id}};
    co_return (co_await safeRequest(QStringLiteral("/rest/scrobble.view"), query, std::nullopt,
                                    QStringLiteral("Failed to scrobble")))
        .has_value();
}

// Asks for raw bytes, so safeRequest does not look into the body and the check for an error answer
// is made here. std::nullopt stands for both a failed request and a rejected body.
QCoro::Task<std::optional<QByteArray>> NavidromeClient::getPictureBytes(QString key) {
    auto self = keepAlive();
    const HttpQuery query{{"id", key}};
    const auto response = co_await safeRequest(QStringLiteral("/rest/getCoverArt.view"), query, Options{true});
    if (!response)
        co_return std::nullopt;
    // Subsonic reports errors with status 200: a text answer is no picture.
    if (response->bytes.isEmpty() || isTextContentType(response->contentType()) ||
        looksLikeTextAnswer(response->bytes)) {
        logger().output(QStringLiteral("[NavidromeClient] Cover rejected: the answer is no picture"));
        co_return std::nullopt;
    }
    co_return response->bytes;
}

// Tries structured lyrics by song id first and falls back to the lookup by artist and title. The
// result is LRC text, plain text, or empty; a failure also gives an empty text.
QCoro::Task<QString> NavidromeClient::getLyricsById(QString id) {
    auto self = keepAlive();
    // Once set, the flag saves the request that the server is known to refuse.
    if (m_noLyricsBySongId) {
        QString plain = co_await getLyricsByArtistAndTitle(id);
        co_return plain;
    }
    const HttpQuery query{{"id", id}, {"enhanced", true}};
    // The code tells a server that refuses the method from other failures; only the former sets
    // the flag. The server's message is kept off the screen because a refusal is an expected
    // outcome here.
    int code = -1;
    const auto response =
        co_await safeRequest(QStringLiteral("/rest/getLyricsBySongId.view"), query, std::nullopt, {}, false, &code);
    if (!response && (code == kGenericErrorCode || code == kClientTooNewCode)) {
        // Servers before the lyrics extension do not know the method: they are asked the
        // older way from now on.
        m_noLyricsBySongId = true;
        QString plain = co_await getLyricsByArtistAndTitle(id);
        co_return plain;
    }
    if (!response)
        co_return QString();
    const QJsonObject object = response->object();
    const QJsonValue structured = object.value("lyricsList").toObject().value("structuredLyrics");
    if (structured.isArray() && !structured.toArray().isEmpty())
        co_return structuredLyricsToLrc(structured.toArray());
    // Reached when there are no structured lyrics or their list is empty; a plain "lyrics" entry
    // in the same answer is then used.
    if (object.contains("lyrics"))
        co_return object.value("lyrics").toObject().value("value").toString();
    co_return QString();
}

// Needs two requests, since the older method takes names instead of an id: the song's fields are
// fetched first. Without a title there is nothing to search for and the result is empty; a missing
// artist is sent as empty text.
QCoro::Task<QString> NavidromeClient::getLyricsByArtistAndTitle(QString id) {
    auto self = keepAlive();
    const HttpQuery songQuery{{"id", id}};
    const auto song = co_await safeRequest(QStringLiteral("/rest/getSong.view"), songQuery);
    if (!song)
        co_return QString();
    const QJsonObject fields = song->object().value("song").toObject();
    const QString title = fields.value("title").toString();
    if (title.isEmpty())
        co_return QString();
    const HttpQuery query{{"artist", fields.value("artist").toString()}, {"title", title}};
    const auto response = co_await safeRequest(QStringLiteral("/rest/getLyrics.view"), query);
    if (!response)
        co_return QString();
    co_return response->object().value("lyrics").toObject().value("value").toString();
}

// Goes to the HTTP client directly instead of through safeRequest, because the body is written to
// a file. getStreamUrl gives an absolute, already signed address, which the client uses as it
// stands.
QCoro::Task<bool> NavidromeClient::downloadSong(QString id, QString savePath) {
    auto self = keepAlive();
    HttpRequest request = makeRequest("GET", getStreamUrl(id));
    // Narrower than the default of 200..299: a partial answer (206), for instance, must not pass
    // as the whole song.
    request.validateStatus = [](int status) { return status == 200; };
    // A Subsonic error comes with status 200 as JSON or XML: never cache it as a song.
    const HttpResponse response = co_await httpClient->download(std::move(request), savePath, true);
    if (response.ok())
        co_return true;
    logger().output(QStringLiteral("[NavidromeClient] Download failed: ") + response.error->message);
    co_return false;
}

// ---------------------------------------------------------------------------------------
// Structured lyrics to LRC

QString NavidromeClient::formatLrcTime(qint64 ms) {
    const qint64 minutes = ms / 60000;
    const qint64 seconds = ((ms % 60000) + 60000) % 60000 / 1000;
    const qint64 thousandths = ((ms % 1000) + 1000) % 1000;
    return QString::number(minutes).rightJustified(2, u'0') + u':' + QString::number(seconds).rightJustified(2, u'0') +
           u'.' + QString::number(thousandths).rightJustified(3, u'0');
}

namespace {

using TranslationTable = QHash<qint64, QStringList>;

// Collects the lines of all translation entries by their time in milliseconds, each entry's own
// offset included: offset 100 and start 5000 are filed under 5100. Lines without a numeric start
// or with blank text are left out; several texts for one time keep their order.
TranslationTable translationLines(const QList<QJsonObject>& entries) {
    TranslationTable table;
    for (const QJsonObject& entry : entries) {
        if (entry.value("kind").toString() != QLatin1String("translation"))
            continue;
        const qint64 offset = intOf(entry.value("offset"));
        for (const QJsonValue& value : entry.value("line").toArray()) {
            const QJsonObject line = value.toObject();
            if (!value.isObject() || !line.value("start").isDouble() || !line.value("value").isString())
                continue;
            const QString text = line.value("value").toString();
            if (!text.trimmed().isEmpty())
                table[offset + intOf(line.value("start"))].append(text);
        }
    }
    return table;
}

// Writes each translation as a line of its own with the time stamp of the line it belongs to. The
// time has to match to the millisecond; without a match nothing is written.
void writeTranslations(QString& out, const TranslationTable& table, qint64 time) {
    for (const QString& text : table.value(time))
        out += u'[' + NavidromeClient::formatLrcTime(time) + u']' + text + u'\n';
}

// Writes one LRC line per object in "line", followed by its translations. A line without a start
// is stamped with the offset alone, and one without text still gives a line with only its time.
void writePlainEntry(QString& out, const QJsonObject& entry, const TranslationTable& table) {
    const qint64 offset = intOf(entry.value("offset"));
    for (const QJsonValue& value : entry.value("line").toArray()) {
        if (!value.isObject())
            continue;
        const QJsonObject line = value.toObject();
        const qint64 time = offset + intOf(line.value("start"));
        out += u'[' + NavidromeClient::formatLrcTime(time) + u']' + line.value("value").toString() + u'\n';
        writeTranslations(out, table, time);
    }
}

// Cuts the cue's text out of the whole line by byte positions, falling back to the cue's own
// "value" when positions are missing or out of range. They count UTF-8 bytes, not characters, so
// the cut is made before decoding.
QString cueText(const QJsonObject& cueLine, const QJsonObject& cue) {
    const QJsonValue value = cueLine.value("value");
    if (value.isString() && cue.value("byteStart").isDouble() && cue.value("byteEnd").isDouble()) {
        const QByteArray bytes = value.toString().toUtf8();
        const qint64 start = intOf(cue.value("byteStart"));
        const qint64 end = intOf(cue.value("byteEnd"));
        // The end position is inclusive, hence "< size" and "+ 1": in "né" (3 bytes) start 1 and
        // end 2 take two bytes and give "é".
        if (start >= 0 && start <= end && end < bytes.size())
            return QString::fromUtf8(bytes.mid(start, end - start + 1));
    }
    return cue.value("value").toString();
}

// Writes lines with a time per word. With offset 0, line start 5000 and the cues "Hel" at 5000 and
// "lo" at 5400 the result is "[00:05.000]<00:05.000>Hel<00:05.400>lo".
void writeCuedEntry(QString& out, const QJsonObject& entry, const TranslationTable& table) {
    const qint64 offset = intOf(entry.value("offset"));
    // Cue lines with the same index belong to the same lyric line and are merged into one output
    // line. The map keeps the lines in index order, however the server listed them, and no group
    // in it is empty, so first() below is valid.
    std::map<qint64, QList<QJsonObject>> groups;
    for (const QJsonValue& value : entry.value("cueLine").toArray()) {
        const QJsonObject cueLine = value.toObject();
        if (value.isObject() && cueLine.value("index").isDouble())
            groups[intOf(cueLine.value("index"))].append(cueLine);
    }
    const QJsonArray lines = entry.value("line").toArray();
    for (const auto& [index, cueLines] : groups) {
        // The index comes from the server and may lie outside "line", so it is checked before use.
        // This start is only the fallback for a cue line that has none; a group with neither is
        // dropped because it cannot be placed in time.
        std::optional<double> lineStart;
        if (index >= 0 && index < lines.size() && lines[index].isObject() &&
            lines[index].toObject().value("start").isDouble())
            lineStart = lines[index].toObject().value("start").toDouble();
        std::optional<double> start;
        if (cueLines.first().value("start").isDouble())
            start = cueLines.first().value("start").toDouble();
        else
            start = lineStart;
        if (!start)
            continue;
        const qint64 lineTime = offset + truncatedInt(*start);
        QList<QPair<qint64, QString>> words;
        for (const QJsonObject& cueLine : cueLines) {
            for (const QJsonValue& value : cueLine.value("cue").toArray()) {
                const QJsonObject cue = value.toObject();
                if (!value.isObject() || !cue.value("start").isDouble())
                    continue;
                const QString text = cueText(cueLine, cue);
                if (!text.isEmpty())
                    words.append({offset + intOf(cue.value("start")), text});
            }
        }
        // Merged cue lines may interleave, so words are sorted by time. The stable sort keeps
        // words with equal times in the order they were read.
        std::stable_sort(words.begin(), words.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        out += u'[' + NavidromeClient::formatLrcTime(lineTime) + u']';
        for (const auto& [time, text] : words)
            out += u'<' + NavidromeClient::formatLrcTime(time) + u'>' + text;
        out += u'\n';
        writeTranslations(out, table, lineTime);
    }
}

}  // namespace

// Picks one entry to write and takes translations from all of them. An entry with word times wins
// over a plain one; with neither, the result is empty.
QString NavidromeClient::structuredLyricsToLrc(const QJsonArray& list) {
    QList<QJsonObject> entries;
    for (const QJsonValue& value : list) {
        if (value.isObject())
            entries.append(value.toObject());
    }
    std::optional<QJsonObject> cued;
    std::optional<QJsonObject> plain;
    qsizetype plainLength = 0;
    for (const QJsonObject& entry : std::as_const(entries)) {
        const QJsonValue kind = entry.value("kind");
        const QJsonValue cueLines = entry.value("cueLine");
        // The first entry with cue lines is taken, provided it is marked "main" or has no kind at
        // all.
        if (!cued && cueLines.isArray() && !cueLines.toArray().isEmpty() &&
            (kind.isUndefined() || kind.toString() == QLatin1String("main")))
            cued = entry;
        const QJsonValue lines = entry.value("line");
        if (lines.isArray() && !lines.toArray().isEmpty()) {
            const QJsonValue first = lines.toArray().first().toObject().value("value");
            // Among entries with lines, the one whose first line is longest is kept. Ties stay
            // with the earlier entry, and since the length starts at 0, an entry whose first line
            // is empty is never chosen.
            if (first.isString() && first.toString().size() > plainLength) {
                plain = entry;
                plainLength = first.toString().size();
            }
        }
    }
    const TranslationTable table = translationLines(entries);
    QString out;
    if (cued)
        writeCuedEntry(out, *cued, table);
    else if (plain)
        writePlainEntry(out, *plain, table);
    return out;
}

}  // namespace vestrel
