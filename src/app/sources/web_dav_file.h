#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace vestrel {

// One entry of a WebDAV listing.
struct WebDavFile {
    QString path;  // decoded server path; a directory's ends in "/" with ordinary servers
    bool isDir = false;
    std::optional<QDateTime> modified;  // local time; none when the server sent none or a bad date

    bool operator==(const WebDavFile&) const = default;
};

// Why a listing failed.
struct WebDavListFailure {
    enum class Kind {
        unreachable,    // refused, closed, timed out, or a gateway that reached no server
        signInRefused,  // 401: the user name or password was not accepted
        notFound,       // 404 or 410
        forbidden,      // 403
        other,          // any other answer, or one that could not be read
    };
    Kind kind = Kind::other;
    int status = 0;   // 0: no answer
    QString message;  // for the log
    // The server itself cannot be used: a walk ends, and so does a sync.
    bool endsSync() const { return kind == Kind::unreachable || kind == Kind::signInRefused; }
};

// A folder walk: its entries, and the first failure when a directory could not be listed.
struct WebDavListing {
    QList<WebDavFile> entries;
    std::optional<WebDavListFailure> failure;
};

}  // namespace vestrel
