/*
 * Derives dialog colours from the colour manager on each read and caches none, so its change
 * signals are simply forwarded as one changed signal that makes QML read them all again. Panel,
 * text and button share the themed() test and switch to the plain set together.
 */
#include "shell/dialog_colors.h"

#include "collections/library_loader.h"
#include "shell/color_manager.h"
#include "shell/qml_singleton.h"

namespace vestrel {

DialogColors::DialogColors() {
    ColorManager& colors = colorManager();
    connect(&colors, &ColorManager::specificColorsChanged, this, &DialogColors::changed);
    connect(colors.iconColor(), &ThemedColor::valueChanged, this, &DialogColors::changed);
}

DialogColors& DialogColors::instance() {
    static auto* colors = new DialogColors();
    return *colors;
}

DialogColors* DialogColors::create(QQmlEngine*, QJSEngine*) { return shareWithQml(instance()); }

// A fully transparent text colour counts as not produced yet.
bool DialogColors::themed() const { return !isFirstLaunch() && colorManager().getSpecificTextColor().alpha() != 0; }

QColor DialogColors::panelColor() const {
    if (!themed())
        return QColor::fromRgba(kPlainPanel);
    const ColorManager& colors = colorManager();
    return composite(colors.getSpecificBgColor(), colors.getSpecificBgBaseColor());
}

QColor DialogColors::textColor() const {
    return themed() ? colorManager().getSpecificTextColor() : QColor::fromRgba(kPlainText);
}

QColor DialogColors::buttonColor() const {
    return themed() ? colorManager().getSpecificButtonColor() : QColor::fromRgba(kPlainButton);
}

QColor DialogColors::iconColor() const {
    // Judged by the icon colour's own alpha, not by themed(), so it can switch at another moment
    // than the rest.
    const QColor icon = colorManager().iconColor()->value();
    return icon.alpha() != 0 ? icon : QColor::fromRgba(kPlainIcon);
}

// Source-over blending with straight alpha. White at alpha 0.5 over opaque black: a = 0.5, b =
// 0.5, alpha = 1, each channel 0.5. Two fully transparent colours return early, which avoids
// dividing by zero.
QColor composite(const QColor& top, const QColor& bottom) {
    const double a = top.alphaF();
    const double b = bottom.alphaF() * (1 - a);
    const double alpha = a + b;
    if (alpha <= 0)
        return QColor(Qt::transparent);
    const auto mix = [&](double t, double u) { return (t * a + u * b) / alpha; };
    return QColor::fromRgbF(float(mix(top.redF(), bottom.redF())), float(mix(top.greenF(), bottom.greenF())),
                            float(mix(top.blueF(), bottom.blueF())), float(alpha));
}

}  // namespace vestrel
