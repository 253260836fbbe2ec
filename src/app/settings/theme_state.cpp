/*
 * Converts theme kinds to and from their stored names and defines the two theme notifiers, both
 * starting vivid.
 */
#include "settings/theme_state.h"

namespace vestrel {

namespace {
// The reverse lookup tries only the kinds listed here; one left out would have a name that never
// reads back.
constexpr ThemeType kAllThemeTypes[] = {ThemeType::vivid, ThemeType::light, ThemeType::dark, ThemeType::custom};
}

QString themeTypeName(ThemeType type) {
    switch (type) {
        case ThemeType::vivid:
            return QStringLiteral("vivid");
        case ThemeType::light:
            return QStringLiteral("light");
        case ThemeType::dark:
            return QStringLiteral("dark");
        case ThemeType::custom:
            return QStringLiteral("custom");
    }
    return QStringLiteral("vivid");
}

// The match is exact and case-sensitive: "dark" is found, "Dark" gives nullopt.
std::optional<ThemeType> themeTypeFromName(const QString& name) {
    for (ThemeType type : kAllThemeTypes) {
        if (themeTypeName(type) == name)
            return type;
    }
    return std::nullopt;
}

VESTREL_DEFINE_NOTIFIER(ThemeType, mainPageThemeNotifier, ThemeType::vivid)
VESTREL_DEFINE_NOTIFIER(ThemeType, lyricsPageThemeNotifier, ThemeType::vivid)

}  // namespace vestrel
