#include "shell/app_font.h"

#include "settings/shell_settings.h"

#include <QFont>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

namespace vestrel {

namespace {

// The font the program started with.
const QFont& startingFont() {
    static const QFont font = QGuiApplication::font();
    return font;
}

// Items made from now on take the application font; those on screen keep the font they
// were made with, so each text still in the previous family moves to the new one.
void moveTexts(QQuickItem* item, const QString& from, const QString& to) {
    const QMetaObject* meta = item->metaObject();
    const int index = meta->indexOfProperty("font");
    if (index >= 0 && meta->property(index).metaType() == QMetaType::fromType<QFont>()) {
        QFont font = item->property("font").value<QFont>();
        if (font.family() == from) {
            font.setFamilies({to});
            item->setProperty("font", font);
        }
    }
    for (QQuickItem* child : item->childItems())
        moveTexts(child, from, to);
}

}  // namespace

void applyFontFamily(const QString& family) {
    const QString from = QGuiApplication::font().family();
    QFont font = startingFont();
    if (!family.isEmpty())
        font.setFamilies({family});
    QGuiApplication::setFont(font);
    const QString to = QGuiApplication::font().family();
    if (from == to)
        return;
    for (QWindow* window : QGuiApplication::allWindows()) {
        if (auto* quick = qobject_cast<QQuickWindow*>(window))
            moveTexts(quick->contentItem(), from, to);
    }
}

void followFontFamily() {
    static bool following = false;
    if (following)
        return;
    following = true;
    (void)startingFont();
    applyFontFamily(fontFamilyNotifier().value());
    QObject::connect(&fontFamilyNotifier(), &ValueNotifier::changed, &fontFamilyNotifier(),
                     [] { applyFontFamily(fontFamilyNotifier().value()); });
}

}  // namespace vestrel
