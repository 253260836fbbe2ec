#pragma once
// The themes of the main pages and of the lyrics page.

#include "core/value_notifier.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>
#include <QString>

#include <optional>

namespace vestrel {

// QML reads the theme kinds as `Theme.ThemeType.vivid`.
namespace theme_types {
Q_NAMESPACE
QML_NAMED_ELEMENT(Theme)

// custom is never offered to the user; it is drawn with the dark colours.
enum class ThemeType { vivid, light, dark, custom };
Q_ENUM_NS(ThemeType)
}  // namespace theme_types

using ThemeType = theme_types::ThemeType;

// "vivid", "light", "dark" or "custom": the name kept in the settings file.
QString themeTypeName(ThemeType type);
std::optional<ThemeType> themeTypeFromName(const QString& name);

Notifier<ThemeType>& mainPageThemeNotifier();
Notifier<ThemeType>& lyricsPageThemeNotifier();

}  // namespace vestrel
