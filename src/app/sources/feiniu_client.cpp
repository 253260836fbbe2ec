/*
 * Talks to a Feiniu music server. JSON operations go through sendRequest, which signs in, sends,
 * checks the "code" in the body and repeats once after an expired token; listEntries builds paged
 * lists on it, and openResource follows the same pattern for covers and audio. The token is the
 * shared state: loginOnce sets it, headers turns it into a cookie, and expire clears it if it is
 * still the one the failed request used. The last part picks one lyric among those of a song and
 * shifts its time tags.
 */
#include "sources/feiniu_client.h"

#include "core/logger.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace vestrel {

namespace {

QString makeDeviceId() {
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toHex());
}

bool hasCode(const QJsonObject& object, int code) {
    const QJsonValue value = object.value("code");
    return value.isDouble() && value.toDouble() == code;
}

// The answer's "code" for log lines, or "invalid response" when the body is no object.
QString codeText(const HttpResponse& response) {
    if (!response.isObject())
        return QStringLiteral("invalid response");
    const QJsonValue code = response.object().value("code");
    if (const auto text = jsonText(code))
        return *text;
    return code.isUndefined() || code.isNull()
               ? QStringLiteral("null")
               : QString::fromUtf8(QJsonDocument(QJsonArray{code}).toJson(QJsonDocument::Compact));
}

// "kind (status)" for errors of the HTTP client, the kind alone for the others.
QString errorText(const HttpError& error) {
    if (isTransportError(error))
        return error.kindName() + QStringLiteral(" (") + error.statusText() + QStringLiteral(")");
    return error.kindName();
}

// "kind, status" for errors of the HTTP client, the kind alone for the others.
QString requestErrorText(const HttpError& error) {
    if (isTransportError(error))
        return error.kindName() + QStringLiteral(", ") + error.statusText();
    return error.kindName();
}

// Numbers are returned truncated and date strings as milliseconds since the epoch, so the two
// compare well only if the numbers are milliseconds too. Anything unreadable is 0, which the lyric
// sort places among the oldest.
qint64 timeOf(const QJsonValue& value) {
    if (value.isDouble())
        return truncatedInt(value.toDouble());
    if (value.isString()) {
        const QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        return time.isValid() ? time.toMSecsSinceEpoch() : 0;
    }
    return 0;
}

// A lower rank is better: source 1 gives 0, 2 gives 1, 4 gives 2, and any other value, a missing
// one included, gives 3.
int sourcePriority(const QJsonValue& source) {
    const int value = source.isDouble() ? source.toInt() : -1;
    return value == 1 ? 0 : value == 2 ? 1 : value == 4 ? 2 : 3;
}

// Matches [01:02], [01:02.5] and [01:02:500], but not a tag such as [ar:name]. shiftTimeTags reads
// the five groups by number (bracket, minutes, seconds, fraction, bracket), so a new group would
// shift its indexes.
const QRegularExpression& timeTagPattern() {
    static const QRegularExpression pattern(QStringLiteral(R"(([\[<])(\d+):(\d{2})(?:[.:](\d{1,3}))?([\]>]))"));
    return pattern;
}

}  // namespace

// The address is expanded before the relay test, since a bare relay name holds the domain only
// after requestBaseUrl has added it.
FeiniuClient::FeiniuClient(QString baseUrl_, QString username_, QString password_)
    : StreamClient(baseUrl_, std::move(username_), std::move(password_), SourceType::feiniu, requestBaseUrl(baseUrl_)),
      isRelay(isRelayAddress(requestBaseUrl(baseUrl))),
      m_deviceId(makeDeviceId()) {}

QString FeiniuClient::requestBaseUrl(const QString& baseUrl) {
    QString address = baseUrl.trimmed();
    while (address.endsWith(u'/'))
        address.chop(1);
    // Anything that does not begin with "http" is taken as a relay name: "home" becomes the host
    // "home." plus relayDomain, under https. A direct host therefore needs its scheme.
    if (!address.startsWith(QLatin1String("http")))
        address = QStringLiteral("https://") + address + u'.' + relayDomain;
    // Trailing slashes are gone by now, which these suffix tests need. A complete address comes
    // back unchanged, so calling this on its own result changes nothing.
    if (address.endsWith(QLatin1String("/music/api/v1")))
        return address;
    if (address.endsWith(QLatin1String("/music")))
        return address + QStringLiteral("/api/v1");
    return address + QStringLiteral("/music/api/v1");
}

bool FeiniuClient::isRelayAddress(const QString& requestBaseUrl) { return requestBaseUrl.contains(relayDomain); }

// On a relay with a token the value is "mode=relay; music-token=" and the token. The relay part
// does not wait for a token because the sign-in request uses these headers too.
HttpHeaders FeiniuClient::headers() const {
    QStringList parts;
    if (isRelay)
        parts.append(QStringLiteral("mode=relay"));
    if (userToken)
        parts.append(QStringLiteral("music-token=") + *userToken);
    if (parts.isEmpty())
        return {};
    return {{"Cookie", parts.join(QStringLiteral("; ")).toUtf8()}};
}

// The token is in the returned headers, not in the URL, so whoever opens the address must send
// them along. After a new sign-in the address has to be asked for again.
StreamAddress FeiniuClient::streamAddress(const QString& songId) const {
    return {httpClient->buildUrl(QStringLiteral("/track/stream"), {{"guid", songId}}).toString(QUrl::FullyEncoded),
            headers()};
}

// ---------------------------------------------------------------------------------------
// Sign-in and requests

QCoro::Task<bool> FeiniuClient::login() {
    auto self = keepAlive();
    if (userToken)
        co_return true;
    if (const auto pending = m_pendingLogin)
        co_return co_await *pending;
    const auto pending = std::make_shared<SharedResult<bool>>();
    // Stored before the first suspension, so callers arriving meanwhile wait for this attempt. It
    // is cleared before finish, so after a failed attempt a later caller starts a new one.
    m_pendingLogin = pending;
    const bool result = co_await loginOnce();
    if (m_pendingLogin == pending)
        m_pendingLogin.reset();
    pending->finish(result);
    co_return result;
}

QCoro::Task<bool> FeiniuClient::loginOnce() {
    auto self = keepAlive();
    HttpRequest request = makeRequest("POST", QStringLiteral("/user/password-login"));
    request.headers = headers();
    // The password goes out as the hex digest of its SHA-256 hash. The user name is trimmed but
    // the password is not, since spaces may belong to it.
    request.json(QJsonObject{
        {"username", username.trimmed()},
        {"password",
         QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex())},
        {"deviceId", m_deviceId}});
    const HttpResponse response = co_await httpClient->send(std::move(request));
    if (!response.ok()) {
        logger().output(QStringLiteral("[FeiniuClient] Login failed: ") + errorText(*response.error));
        co_return false;
    }
    // A refusal can arrive inside a successful HTTP answer, so the status alone is not enough and
    // code 0 is required as well.
    if (!response.isObject() || !hasCode(response.object(), 0)) {
        logger().output(QStringLiteral("[FeiniuClient] Login rejected: ") + codeText(response));
        co_return false;
    }
    const QJsonValue token = response.object().value("data").toObject().value("userToken");
    // An empty string counts as no token. Stored as it is, it would make login report success and
    // later requests go out with a blank token.
    userToken =
        token.isString() && !token.toString().isEmpty() ? std::optional<QString>(token.toString()) : std::nullopt;
    co_return userToken.has_value();
}

// Two requests sent with token A may both come back expired. The first clears A and signs in for
// B; the second still names A, finds B and leaves it, instead of forcing another sign-in.
void FeiniuClient::expire(const std::optional<QString>& usedToken) {
    // Another request may have signed in again meanwhile: keep its token.
    if (userToken == usedToken)
        userToken.reset();
}

// With data the request is a POST, without it a GET. The result is the whole answer object,
// already checked for code 0, so callers take "data" out of it themselves.
QCoro::Task<std::optional<QJsonObject>> FeiniuClient::sendRequest(QString path, std::optional<QJsonObject> data,
                                                                  HttpQuery query, bool retry) {
    auto self = keepAlive();
    if (!co_await login())
        co_return std::nullopt;
    // Copied because userToken can change while the request is under way. No suspension lies
    // between here and headers(), so this is the token the request carries.
    const std::optional<QString> used = userToken;
    HttpRequest request = makeRequest(QByteArray(data ? "POST" : "GET"), path, query);
    request.headers = headers();
    if (data)
        request.json(*data);
    const HttpResponse response = co_await httpClient->send(std::move(request));
    bool expired = false;
    if (response.ok()) {
        if (response.isObject() && hasCode(response.object(), 0))
            co_return response.object();
        if (response.isObject() && hasCode(response.object(), kExpiredCode)) {
            expired = true;
        } else {
            logger().output(QStringLiteral("[FeiniuClient] Request rejected: ") + path + QStringLiteral(" (") +
                            codeText(response) + QStringLiteral(")"));
            co_return std::nullopt;
        }
    } else if (response.error->kind == HttpError::Kind::badResponse && response.error->status == 401) {
        expired = true;
    } else {
        const HttpError& error = *response.error;
        logger().output(QStringLiteral("[FeiniuClient] Request failed: ") + path + QStringLiteral(" (") +
                        requestErrorText(error) + QStringLiteral(")"));
        co_return std::nullopt;
    }
    Q_ASSERT(expired);
    expire(used);
    if (!retry)
        co_return std::nullopt;
    // login signs in again because expire cleared the token, or uses one that another request has
    // fetched meanwhile. Passing false limits this to two sends, so a server that rejects each new
    // token cannot cause a loop.
    co_return co_await sendRequest(path, data, query, false);
}

// Without a size it collects the entries of all pages from offset on. One failing page discards
// what was gathered, because updatePlaylistSongs and updateStarredSongs must not mistake part of a
// list for the whole.
QCoro::Task<std::optional<QJsonArray>> FeiniuClient::listEntries(QString path, HttpQuery query, std::optional<int> size,
                                                                 int offset) {
    auto self = keepAlive();
    if (offset < 0 || (size && *size < 1))
        co_return QJsonArray();
    const int pageSize = size ? std::min(*size, kPageSize) : kPageSize;
    // Pages count from 1. With kPageSize at least 30, size 30 at offset 70 gives page 3 with 10 to
    // skip, as that page holds entries 60 to 89; 20 come from it and 10 from page 4.
    int page = offset / pageSize + 1;
    int skip = offset % pageSize;
    QJsonArray result;
    for (int fetched = 0;; ++fetched) {
        // Ends a run in which the server keeps announcing more. The answer is none, not the part
        // read so far, which a caller would take for complete.
        if (fetched >= maxPages) {
            logger().output(QStringLiteral("[FeiniuClient] Request rejected: ") + path +
                            QStringLiteral(" (too many pages)"));
            co_return std::nullopt;
        }
        HttpQuery pageQuery = query;
        pageQuery.append({QStringLiteral("page"), page});
        pageQuery.append({QStringLiteral("size"), pageSize});
        const auto answer = co_await sendRequest(path, std::nullopt, pageQuery);
        if (!answer || !answer->value("data").isObject())
            co_return std::nullopt;
        const QJsonObject data = answer->value("data").toObject();
        if (!data.value("list").isArray())
            co_return std::nullopt;
        const QJsonArray list = data.value("list").toArray();
        for (qsizetype i = skip; i < list.size(); ++i) {
            if (size && result.size() >= *size)
                break;
            result.append(list[i]);
        }
        const QJsonValue hasMore = data.value("hasMore");
        const QJsonValue total = data.value("total");
        // Besides a full result and an empty page, "hasMore" false or a covered "total" ends the
        // loop: two pages of 30 cover a total of 60, so page 3 is not requested. A short page ends
        // it too, unless "hasMore" is true and the server itself says that more follows.
        if ((size && result.size() >= *size) || list.isEmpty() || (hasMore.isBool() && !hasMore.toBool()) ||
            (total.isDouble() && static_cast<double>(pageSize) * page >= total.toDouble()) ||
            (!(hasMore.isBool() && hasMore.toBool()) && list.size() < pageSize))
            break;
        skip = 0;
        ++page;
    }
    co_return result;
}

// Three outcomes: a response with an open body stream, a response holding an error of the HTTP
// client, or none after a failed sign-in or a rejected resource. Callers must test ok() before
// touching the stream.
QCoro::Task<std::optional<HttpResponse>> FeiniuClient::openResource(QString path, HttpQuery query, bool retry) {
    auto self = keepAlive();
    if (!co_await login())
        co_return std::nullopt;
    const std::optional<QString> used = userToken;
    HttpRequest request = makeRequest("GET", path, query);
    request.headers = headers();
    request.header("Accept-Encoding", "identity");
    request.responseType = HttpResponseType::stream;
    // Statuses below 500 are let through so that a 401 or a JSON error body reaches the expiry
    // check below instead of ending as a client error.
    request.validateStatus = [](int status) { return status < 500; };
    HttpResponse response = co_await httpClient->send(std::move(request));
    if (!response.ok())
        co_return response;  // the callers log errors of the HTTP client
    const QByteArray contentType = response.contentType();
    bool expired = false;
    if (contentType.contains("json")) {
        const QByteArray body = co_await response.stream->readAll(1024 * 1024);
        // The round trip through QString replaces invalid UTF-8, which would otherwise make the
        // JSON parser reject the entire body and hide the code in it.
        const QJsonDocument doc = QJsonDocument::fromJson(QString::fromUtf8(body).toUtf8());
        expired = response.status == 401 || (doc.isObject() && hasCode(doc.object(), kExpiredCode));
    } else {
        // The path alone picks the expected type, and anything but "/static/cover" counts as
        // audio, so a new image path has to be added here.
        const QByteArray expected = path == QLatin1String("/static/cover") ? "image/" : "audio/";
        if (response.status == 200 &&
            (contentType.startsWith(expected) || contentType.startsWith("application/octet-stream")))
            co_return response;
        response.stream.reset();  // the body is of no use
        expired = response.status == 401;
    }
    if (expired) {
        expire(used);
        if (retry)
            co_return co_await openResource(path, query, false);
    }
    logger().output(QStringLiteral("[FeiniuClient] Resource rejected: ") + path + QStringLiteral(" (") +
                    QString::number(response.status) + QStringLiteral(")"));
    co_return std::nullopt;
}

// ---------------------------------------------------------------------------------------
// Operations

QCoro::Task<std::optional<SongList>> FeiniuClient::listSongs(QString path, HttpQuery query, std::optional<int> size,
                                                             int offset) {
    auto self = keepAlive();
    const auto items = co_await listEntries(path, query, size, offset);
    if (!items)
        co_return std::nullopt;
    co_return toSongs(*items);
}

QCoro::Task<bool> FeiniuClient::ping() {
    auto self = keepAlive();
    co_return (co_await sendRequest(QStringLiteral("/user/me"))).has_value();
}

// The fixed sort gives successive pages a common order. listSongs takes its arguments by value, so
// its task can be returned directly although the temporaries made here end with this call.
QCoro::Task<std::optional<SongList>> FeiniuClient::getSongs(int limit, int offset) {
    return listSongs(QStringLiteral("/track/list"), {{"sort", "title,asc"}}, limit, offset);
}

QCoro::Task<int> FeiniuClient::getSongCount() {
    auto self = keepAlive();
    // One entry is enough, since the count is read from "total" and not from the list.
    const HttpQuery query{{"sort", "title,asc"}, {"page", 1}, {"size", 1}};
    const auto answer = co_await sendRequest(QStringLiteral("/track/list"), std::nullopt, query);
    if (!answer)
        co_return 0;
    co_return answer->value("data").toObject().value("total").toInt(0);
}

QCoro::Task<std::optional<QList<ServerPlaylist>>> FeiniuClient::getPlaylists() {
    auto self = keepAlive();
    const auto answer = co_await sendRequest(QStringLiteral("/playlist/list"));
    if (!answer)
        co_return std::nullopt;
    co_return toPlaylists(answer->value("data").toObject().value("list"), QStringLiteral("name"),
                          QStringLiteral("guid"), QStringLiteral("FeiniuClient"));
}

QCoro::Task<std::optional<SongList>> FeiniuClient::getPlaylistSongs(QString id) {
    return listSongs(QStringLiteral("/track/playlist-detail/list"),
                     {{"playlistGUID", id}, {"sort", "trackAddedAt,asc"}}, std::nullopt, 0);
}

QCoro::Task<std::optional<QString>> FeiniuClient::createPlaylist(QString name) {
    auto self = keepAlive();
    const QJsonObject body{{"name", name}};
    const auto answer = co_await sendRequest(QStringLiteral("/playlist/create"), body);
    if (!answer)
        co_return std::nullopt;
    co_return jsonText(answer->value("data").toObject().value("guid"));
}

QCoro::Task<bool> FeiniuClient::deletePlaylist(QString id) {
    auto self = keepAlive();
    const QJsonObject body{{"guid", id}};
    co_return (co_await sendRequest(QStringLiteral("/playlist/delete"), body)).has_value();
}

// Replaces the content by removing what is there and then adding ids. A failed removal stops the
// update, as the new songs would otherwise be appended to the old ones. If the addition fails the
// old songs are already gone, so repeat the call with the full list.
QCoro::Task<bool> FeiniuClient::updatePlaylistSongs(QString id, QStringList ids) {
    auto self = keepAlive();
    const HttpQuery query{{"playlistGUID", id}, {"sort", "trackAddedAt,asc"}};
    const auto items = co_await listEntries(QStringLiteral("/track/playlist-detail/list"), query);
    if (!items)
        co_return false;
    QJsonArray current;
    for (const QJsonValue& item : *items)
        current.append(item.toObject().value("guid"));
    const QJsonObject removal{{"guid", id}, {"trackGUIDs", current}};
    if (!co_await sendRequest(QStringLiteral("/playlist/remove-track"), removal))
        co_return false;
    const QJsonObject addition{{"guid", id}, {"trackGUIDs", QJsonArray::fromStringList(ids)}};
    co_return (co_await sendRequest(QStringLiteral("/playlist/add-track"), addition)).has_value();
}

QCoro::Task<std::optional<SongList>> FeiniuClient::getStarredSongs() {
    return listSongs(QStringLiteral("/favorite-track/list"), {}, std::nullopt, 0);
}

QCoro::Task<bool> FeiniuClient::updateStarredSongs(QStringList ids) {
    auto self = keepAlive();
    // The server's own entries: one that makes no song here is still a favourite there.
    const auto starred = co_await listEntries(QStringLiteral("/favorite-track/list"));
    if (!starred)
        co_return false;
    QStringList current;
    for (const QJsonValue& item : *starred) {
        if (const auto id = jsonText(item.toObject().value("guid")))
            current.append(*id);
    }
    // With a and b marked and b and c wanted, one delete goes out for a and one create for c;
    // equal lists cause no request. After a failure, a repeated call works out the rest from the
    // server's state.
    const ListChange change = differenceOf(current, ids);
    for (const QString& id : change.removed) {
        const QJsonObject body{{"trackGUID", id}};
        if (!co_await sendRequest(QStringLiteral("/favorite-track/delete"), body))
            co_return false;
    }
    for (const QString& id : change.added) {
        const QJsonObject body{{"trackGUID", id}};
        if (!co_await sendRequest(QStringLiteral("/favorite-track/create"), body))
            co_return false;
    }
    co_return true;
}

QCoro::Task<bool> FeiniuClient::scrobble(QString id) {
    auto self = keepAlive();
    const QJsonObject event{{"eventType", "track_play"},
                            {"occurredAt", QDateTime::currentMSecsSinceEpoch()},
                            {"payload", QJsonObject{{"trackGUID", id}}}};
    const QJsonObject body{{"events", QJsonArray{event}}};
    co_return (co_await sendRequest(QStringLiteral("/event/report"), body)).has_value();
}

QCoro::Task<std::optional<QByteArray>> FeiniuClient::getPictureBytes(QString key) {
    auto self = keepAlive();
    const HttpQuery query{{"coverId", key}};
    auto response = co_await openResource(QStringLiteral("/static/cover"), query);
    if (!response)
        co_return std::nullopt;
    if (!response->ok()) {
        logger().output(QStringLiteral("[FeiniuClient] Cover failed: ") + errorText(*response->error));
        co_return std::nullopt;
    }
    const QByteArray bytes = co_await response->stream->readAll();
    // A break in mid-body is reported by the stream, not by the result of readAll, so it is
    // checked before the bytes are used; part of a picture must not pass as a whole one.
    if (const auto& error = response->stream->error()) {
        logger().output(QStringLiteral("[FeiniuClient] Cover failed: ") + errorText(*error));
        co_return std::nullopt;
    }
    if (bytes.isEmpty())
        co_return std::nullopt;
    co_return bytes;
}

QCoro::Task<bool> FeiniuClient::downloadSong(QString id, QString savePath) {
    auto self = keepAlive();
    const HttpQuery query{{"guid", id}};
    auto response = co_await openResource(QStringLiteral("/track/stream"), query);
    if (!response)
        co_return false;
    // An error page instead of audio, an empty or short body: no file.
    HttpResponse saved = std::move(*response);
    if (saved.ok())
        saved = co_await HttpClient::saveStream(std::move(saved), savePath, true);
    if (saved.ok())
        co_return true;
    // An empty or short body is a plain "no": nothing failed that a log line could explain.
    if (saved.error->kind != HttpError::Kind::incompleteBody)
        logger().output(QStringLiteral("[FeiniuClient] Download failed: ") + errorText(*saved.error));
    co_return false;
}

QCoro::Task<std::optional<SongList>> FeiniuClient::getRecentlySongs() {
    return listSongs(QStringLiteral("/play-history/list"), {}, 100, 0);
}

// ---------------------------------------------------------------------------------------
// Lyrics

QCoro::Task<QString> FeiniuClient::getLyricsById(QString id) {
    auto self = keepAlive();
    const HttpQuery query{{"trackGUID", id}};
    const auto answer = co_await sendRequest(QStringLiteral("/lyric/list"), std::nullopt, query);
    if (!answer || !answer->value("data").isObject())
        co_return QString();
    const QJsonObject data = answer->value("data").toObject();
    QList<QJsonObject> items;
    for (const QJsonValue& value : data.value("list").toArray()) {
        const QJsonValue content = value.toObject().value("content");
        if (content.isString() && !content.toString().trimmed().isEmpty())
            items.append(value.toObject());
    }
    if (items.isEmpty())
        co_return QString();
    const QJsonValue preferred = data.value("preferred");
    // The checks on preferred are needed because two undefined values compare equal: without them
    // an item with no guid would count as preferred when the server names none.
    const auto isPreferred = [&](const QJsonObject& item) {
        return !preferred.isUndefined() && !preferred.isNull() && item.value("guid") == preferred;
    };
    const auto timeOfItem = [](const QJsonObject& item) {
        return item.contains("updatedAt") ? timeOf(item.value("updatedAt")) : timeOf(item.value("createdAt"));
    };
    // The preferred item comes first, then the better source, then the newer time. The stable sort
    // leaves remaining ties in the server's order.
    std::stable_sort(items.begin(), items.end(), [&](const QJsonObject& a, const QJsonObject& b) {
        if (isPreferred(a) != isPreferred(b))
            return isPreferred(a);
        const int pa = sourcePriority(a.value("source")), pb = sourcePriority(b.value("source"));
        if (pa != pb)
            return pa < pb;
        return timeOfItem(a) > timeOfItem(b);
    });
    const QJsonObject* chosen = &items.first();
    // The preferred item wins even without time tags. Otherwise a timed lyric of source 2 beats an
    // untimed one of source 1, and with none timed the head of the sorted list stays.
    if (!isPreferred(items.first())) {
        const auto timed = std::find_if(items.cbegin(), items.cend(), [](const QJsonObject& item) {
            return timeTagPattern().match(item.value("content").toString()).hasMatch();
        });
        if (timed != items.cend())
            chosen = &*timed;
    }
    const qint64 offset = truncatedInt(std::round(chosen->value("offset").toDouble(0)));
    co_return shiftTimeTags(chosen->value("content").toString(), offset);
}

// A positive offset makes lines earlier: [01:02.5] with 500 is 62500 - 500 = 62000 ms, written
// [01:02.000]. Tags get this three-digit form even when the offset is 0, while the text around
// them is copied unchanged.
QString FeiniuClient::shiftTimeTags(const QString& content, qint64 offsetMs) {
    QString out;
    qsizetype last = 0;
    auto matches = timeTagPattern().globalMatch(content);
    while (matches.hasNext()) {
        const auto match = matches.next();
        out += QStringView(content).mid(last, match.capturedStart() - last);
        // Padding on the right keeps the decimal value: "5" becomes 500 ms, "05" becomes 050, that
        // is 50 ms.
        const QString fraction = match.captured(4).leftJustified(3, u'0');
        // The cap keeps the multiplication by 60000 well inside 64 bits, however large the minutes
        // in the tag are.
        const qint64 minutes = std::min<qint64>(match.captured(2).toLongLong(), 100000000);
        qint64 ms = minutes * 60000 + match.captured(3).toLongLong() * 1000 +
                    (match.captured(4).isEmpty() ? 0 : fraction.toLongLong()) - offsetMs;
        // A tag cannot go below zero: [00:00.20] with an offset of 500 becomes [00:00.000].
        ms = std::max<qint64>(ms, 0);
        out += match.captured(1) + QString::number(ms / 60000).rightJustified(2, u'0') + u':' +
               QString::number(ms % 60000 / 1000).rightJustified(2, u'0') + u'.' +
               QString::number(ms % 1000).rightJustified(3, u'0') + match.captured(5);
        last = match.capturedEnd();
    }
    out += QStringView(content).mid(last);
    return out;
}

}  // namespace vestrel
