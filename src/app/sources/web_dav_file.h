#pragma once

#include <QDateTime>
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

}  // namespace vestrel
