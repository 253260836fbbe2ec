#include "screenshot_checks.h"

#include <QDir>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace vestrel::test {

QString screenshotDir() {
    const QString dir = QStringLiteral(VESTREL_BIN_DIR "/../screenshots");
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

void collectTexts(QQuickItem* item, QList<QQuickItem*>* texts) {
    if (!item->isVisible())
        return;
    if (item->inherits("QQuickText"))
        texts->append(item);
    for (QQuickItem* child : item->childItems())
        collectTexts(child, texts);
}

namespace {

// The part of `rect` (scene coordinates) that the clipping items from `item` up to `top` let
// through.
QRectF clippedBy(QQuickItem* item, QQuickItem* top, QRectF rect) {
    for (QQuickItem* holder = item; holder && rect.isValid(); holder = holder->parentItem()) {
        if (holder->clip())
            rect &= holder->mapRectToScene(QRectF(0, 0, holder->width(), holder->height()));
        if (holder == top)
            break;
    }
    return rect;
}

}  // namespace

void expectInside(QmlTestView& view, QQuickItem* panel, bool scrolling) {
    ASSERT_NE(panel, nullptr);
    const QRectF window(QPointF(0, 0), QSizeF(view.window().size()));
    const QRectF box = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
    EXPECT_TRUE(window.contains(box));
    QList<QQuickItem*> texts;
    collectTexts(panel, &texts);
    EXPECT_FALSE(texts.isEmpty());
    for (QQuickItem* text : texts) {
        if (text->property("text").toString().isEmpty())
            continue;  // draws nothing (an empty field's placeholder)
        QRectF drawn = text->mapRectToScene(
            QRectF(0, 0, text->property("contentWidth").toReal(), text->property("contentHeight").toReal()));
        if (scrolling) {
            drawn = clippedBy(text, panel, drawn);
            if (drawn.isEmpty())
                continue;  // scrolled out of sight
        }
        EXPECT_TRUE(box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(drawn)) << text->property("text").toString().toStdString() << " drawn at " << drawn.x() << "," << drawn.y() << " "
            << drawn.width() << "x" << drawn.height() << " in " << box.x() << "," << box.y() << " " << box.width() << "x"
            << box.height();
    }
}

void saveScreenshot(QmlTestView& view, const QString& name, int settleMs) {
    // Let the effects settle on a fresh frame before the grab.
    QTest::qWait(settleMs);
    const QImage image = view.window().grabWindow();
    ASSERT_FALSE(image.isNull());
    const QString file = screenshotDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    ASSERT_TRUE(image.save(file)) << file.toStdString();
}

}  // namespace vestrel::test
