/*
 * Maps source types to their stored names and back. sourceTypeFromName searches with
 * sourceTypeName itself, so both directions agree as long as a new type is also listed in
 * kAllSourceTypes.
 */
#include "core/source_type.h"

namespace vestrel {

QString sourceTypeName(SourceType type) {
    switch (type) {
        case SourceType::local:
            return QStringLiteral("local");
        case SourceType::webdav:
            return QStringLiteral("webdav");
        case SourceType::navidrome:
            return QStringLiteral("navidrome");
        case SourceType::emby:
            return QStringLiteral("emby");
        case SourceType::feiniu:
            return QStringLiteral("feiniu");
    }
    return QStringLiteral("local");
}

QString sourceTypeToString(SourceType type) { return QStringLiteral("SourceType.") + sourceTypeName(type); }

// The match is exact and case-sensitive: "webdav" is found, "WebDAV" and "SourceType.webdav" give
// none.
std::optional<SourceType> sourceTypeFromName(const QString& name) {
    for (SourceType type : kAllSourceTypes) {
        if (sourceTypeName(type) == name)
            return type;
    }
    return std::nullopt;
}

}  // namespace vestrel
