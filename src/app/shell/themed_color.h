#pragma once
// One themed colour: a vivid value that follows the cover art (fixed, or computed when the
// colour is updated), a light value and a dark value. Its current value is observable, so
// every view bound to it redraws when an update changes it.

#include "core/value_notifier.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QColor>
#include <QObject>

#include <functional>
#include <optional>

namespace vestrel {

class ThemedColor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Themed colours belong to the ColorManager")
    Q_PROPERTY(QColor value READ value NOTIFY valueChanged)
    Q_PROPERTY(vestrel::ValueNotifier* valueNotifier READ valueNotifierObject CONSTANT)

public:
    // The screen family a colour belongs to, which decides the theme it follows.
    enum class PageType { mainPage, lyricsPage, miniView };

    struct Options {
        std::optional<QColor> vividModeValue = std::nullopt;
        std::function<QColor()> getVividValue = {};
        QColor lightModeValue = QColor(Qt::transparent);
        QColor darkModeValue = QColor(Qt::transparent);
        PageType pageType = PageType::mainPage;
    };

    explicit ThemedColor(Options options, QObject* parent = nullptr);

    const std::optional<QColor> vividModeValue;
    const std::function<QColor()> getVividValue;
    const QColor lightModeValue;
    const QColor darkModeValue;
    const PageType pageType;
    // The current value; #00000000 until the first update.
    Notifier<QColor> valueNotifier{QColor(Qt::transparent)};

    QColor value() const { return valueNotifier.value(); }
    // The value the current theme of the colour's family gives.
    QColor themedValue() const;
    // Sets the current value from the theme; listeners hear only of a real change.
    void updateColor();

signals:
    void valueChanged();

private:
    ValueNotifier* valueNotifierObject() { return &valueNotifier; }
};

// `color` with its alpha byte set to `alpha` (0 to 255), red, green and blue kept.
QColor withAlpha(QColor color, int alpha);

}  // namespace vestrel
