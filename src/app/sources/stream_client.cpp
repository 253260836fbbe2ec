/*
 * Holds what the server clients share: construction by source type, conversion of JSON answers
 * into songs and playlists, and small helpers for requests, ids, list edits and numbers. Songs are
 * converted against the map that the process-wide hooks supply, and lookups by id read the same
 * map, so the hook has to be set before either can reach the library.
 */
#include "sources/stream_client.h"

#include "core/logger.h"
#include "sources/emby_client.h"
#include "sources/feiniu_client.h"
#include "sources/navidrome_client.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace vestrel {

StreamClientHooks& streamClientHooks() {
    static auto* hooks = new StreamClientHooks();
    return *hooks;
}

namespace {
// Asks the hook on every call instead of keeping the pointer; null when no hook is set or the hook
// itself returns null.
SongMap* librarySongMap() {
    const auto& slot = streamClientHooks().songMap;
    return slot ? slot() : nullptr;
}
}  // namespace

QCoro::Task<std::optional<SongList>> StreamClient::getRecentlySongs() { co_return std::nullopt; }

QCoro::Task<std::optional<SongList>> StreamClient::getFrequentlySongs() { co_return std::nullopt; }

StreamClient::StreamClient(QString baseUrl_, QString username_, QString password_, SourceType source,
                           const QString& requestBaseUrl, HttpHeaders defaultHeaders)
    : baseUrl(std::move(baseUrl_)),
      username(std::move(username_)),
      password(std::move(password_)),
      httpClient(std::make_unique<HttpClient>(requestBaseUrl, std::move(defaultHeaders))),
      m_source(source) {}

StreamClient::~StreamClient() = default;

std::optional<QJsonArray> StreamClient::normalize(const QJsonValue& value) {
    if (!value.isArray())
        return std::nullopt;
    return value.toArray();
}

SongList StreamClient::toSongs(const QJsonArray& items) const {
    SongMap* map = librarySongMap();
    if (map)
        return Song::fromMapList(items, m_source, *map);
    // This map lives for one call only, so songs converted without a library are not found by
    // `librarySong` afterwards.
    SongMap own;
    return Song::fromMapList(items, m_source, own);
}

// An input that is not an array gives none, while an empty array gives an empty list, so callers
// can tell a malformed answer from a server without playlists.
std::optional<QList<ServerPlaylist>> StreamClient::toPlaylists(const QJsonValue& items, const QString& nameKey,
                                                               const QString& idKey, const QString& className) {
    const auto list = normalize(items);
    if (!list)
        return std::nullopt;
    QList<ServerPlaylist> playlists;
    for (const QJsonValue& item : *list) {
        const auto name = jsonText(item.toObject().value(nameKey));
        const auto id = jsonText(item.toObject().value(idKey));
        if (!name || !id) {
            logger().output(QLatin1Char('[') + className + QStringLiteral("] Skipped a playlist without name or id"));
            continue;
        }
        playlists.append({*name, *id});
    }
    return playlists;
}

SongPtr StreamClient::librarySong(const QString& id) {
    SongMap* map = librarySongMap();
    return map ? map->value(id) : nullptr;
}

std::shared_ptr<StreamClient> makeStreamClient(SourceType source, const QString& baseUrl, const QString& username,
                                               const QString& password) {
    switch (source) {
        case SourceType::emby:
            return std::make_shared<EmbyClient>(baseUrl, username, password);
        case SourceType::navidrome:
            return std::make_shared<NavidromeClient>(baseUrl, username, password);
        case SourceType::feiniu:
            return std::make_shared<FeiniuClient>(baseUrl, username, password);
        case SourceType::local:
        case SourceType::webdav:
            break;
    }
    return nullptr;
}

HttpRequest makeRequest(const QByteArray& method, const QString& path, const HttpQuery& query) {
    HttpRequest request;
    request.method = method;
    request.path = path;
    request.query = query;
    return request;
}

// The number 42 and the string "42" give the same text; 1.5, booleans and null give none. An empty
// string counts as present.
std::optional<QString> jsonText(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Only whole numbers that fit: converting anything else to an integer is undefined.
        if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.0e15)
            return QString::number(static_cast<qint64>(number));
    }
    return std::nullopt;
}

ListChange differenceOf(const QStringList& current, const QStringList& wanted) {
    const QSet<QString> wantedSet(wanted.begin(), wanted.end());
    // Starting from the current ids and growing with each addition keeps a repeated wanted id from
    // being added twice: current [a, b] and wanted [b, c, c] give removed [a] and added [c].
    QSet<QString> seen(current.begin(), current.end());
    ListChange change;
    for (const QString& id : current) {
        if (!wantedSet.contains(id))
            change.removed.append(id);
    }
    for (const QString& id : wanted) {
        if (!seen.contains(id)) {
            seen.insert(id);
            change.added.append(id);
        }
    }
    return change;
}

qint64 truncatedInt(double value) {
    constexpr double kLimit = 9e15;
    // NaN passes through the clamp unchanged, so it needs its own exit before the cast.
    if (std::isnan(value))
        return 0;
    // Clamping comes before the cast because converting an out-of-range double is undefined;
    // infinity becomes 9e15 and -2.7 becomes -2.
    return static_cast<qint64>(std::trunc(std::clamp(value, -kLimit, kLimit)));
}

bool isTransportError(const HttpError& error) {
    switch (error.kind) {
        case HttpError::Kind::decodeError:
        case HttpError::Kind::fileError:
        case HttpError::Kind::unexpectedText:
        case HttpError::Kind::unknown:
            return false;
        // A kind not named above, including one added later, counts as a transport error.
        default:
            return true;
    }
}

}  // namespace vestrel
