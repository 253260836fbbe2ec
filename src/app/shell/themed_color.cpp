/*
 * Picks the value a colour has under the current theme and publishes it. `themedValue` only
 * computes; `updateColor` stores the result in `valueNotifier`, whose change is passed on as
 * `valueChanged`. Nothing here listens to the theme notifiers, so a new theme shows only after
 * `updateColor` is called.
 */
#include "shell/themed_color.h"

#include "settings/theme_state.h"

namespace vestrel {

ThemedColor::ThemedColor(Options options, QObject* parent)
    : QObject(parent),
      vividModeValue(options.vividModeValue),
      getVividValue(std::move(options.getVividValue)),
      lightModeValue(options.lightModeValue),
      darkModeValue(options.darkModeValue),
      pageType(options.pageType) {
    Q_ASSERT(vividModeValue || getVividValue);
    connect(&valueNotifier, &ValueNotifier::changed, this, &ThemedColor::valueChanged);
}

QColor ThemedColor::themedValue() const {
    const auto vivid = [this] {
        // The fixed value wins when both are given; with neither, a build without assertions gets
        // transparent.
        if (vividModeValue)
            return *vividModeValue;
        return getVividValue ? getVividValue() : QColor(Qt::transparent);
    };
    // The mini view is vivid whatever theme is chosen.
    if (pageType == PageType::miniView)
        return vivid();
    const ThemeType theme =
        pageType == PageType::lyricsPage ? lyricsPageThemeNotifier().value() : mainPageThemeNotifier().value();
    switch (theme) {
        case ThemeType::vivid:
            return vivid();
        case ThemeType::light:
            return lightModeValue;
        case ThemeType::dark:
        case ThemeType::custom:
            return darkModeValue;
    }
    return darkModeValue;
}

void ThemedColor::updateColor() { valueNotifier.setValue(themedValue()); }

QColor withAlpha(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

}  // namespace vestrel
