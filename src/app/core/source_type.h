#pragma once

#include <QString>

#include <optional>

namespace vestrel {

// The kind of the active music source, in this order. The name of a member names the
// source's data directory and is the value kept in "config.json".
enum class SourceType { local, webdav, navidrome, emby, feiniu };

inline constexpr SourceType kAllSourceTypes[] = {SourceType::local, SourceType::webdav, SourceType::navidrome,
                                                 SourceType::emby, SourceType::feiniu};

// "local", "webdav", "navidrome", "emby" or "feiniu".
QString sourceTypeName(SourceType type);
// "SourceType." followed by the name.
QString sourceTypeToString(SourceType type);
std::optional<SourceType> sourceTypeFromName(const QString& name);

// Navidrome, Emby and Feiniu stream; local and WebDAV are folder sources.
constexpr bool isStreamSourceType(SourceType type) {
    return type == SourceType::navidrome || type == SourceType::emby || type == SourceType::feiniu;
}

}  // namespace vestrel
