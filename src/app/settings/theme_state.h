#pragma once
// The themes of the main pages and of the lyrics page.

#include "core/value_notifier.h"

#include <QString>

#include <optional>

namespace vestrel {

// custom is never offered to the user; it is drawn with the dark colours.
enum class ThemeType { vivid, light, dark, custom };

// "vivid", "light", "dark" or "custom": the name kept in the settings file.
QString themeTypeName(ThemeType type);
std::optional<ThemeType> themeTypeFromName(const QString& name);

Notifier<ThemeType>& mainPageThemeNotifier();
Notifier<ThemeType>& lyricsPageThemeNotifier();

}  // namespace vestrel
