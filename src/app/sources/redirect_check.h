#pragma once
// Where a WebDAV song is read from. Song ids and paths hold the decoded server path, so
// "#", "?", "%41" and blanks in a name are part of the path: every request address is
// built from it by the WebDAV client's one encoder (`WebDavClient::songAddress`), never
// by parsing the id as a URL.

#include "sources/http_client.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

namespace vestrel {

// How long a redirect check may take before it counts as failed.
inline std::chrono::milliseconds redirectCheckTimeout{10000};

struct RedirectCheck {
    // The location of a 302 answer (a relative one resolved against the song's address).
    std::optional<QString> target;
    // Set when the server gave no answer (refused, reset, timed out): why. Says nothing
    // about the song itself.
    std::optional<QString> unreachable;
};

// Sends a HEAD request for the song at `songUrl` (a song's URL: the clean base URL and a
// decoded server path) without following redirects, with the configured WebDAV server's
// authorisation when the song is of that server's origin (never to another one). An
// answer with status 302 and a "location" header gives that location; every other answer
// gives no target. A URL without "scheme://" gives neither, after one log line.
QCoro::Task<RedirectCheck> covertToRedirectPathIfNeed(QString songUrl);

// The escaped request address of `songUrl` and the headers it is fetched with: the WebDAV
// client's authorisation when the address is of its origin, none otherwise.
struct SongRequest {
    QString url;
    HttpHeaders headers;
};
SongRequest webDavSongRequest(const QString& songUrl);

// What to read the song at `songUrl` from: the redirect target without headers, else the
// song's own address with the WebDAV login (`webDavSongRequest`). `unreachable` is set
// when the redirect check got no answer.
struct SongSource {
    SongRequest request;
    std::optional<QString> unreachable;
};
QCoro::Task<SongSource> resolveWebDavSong(QString songUrl);

}  // namespace vestrel
