/*
 * Helpers for tests that render QML pages, inspect the item tree and save pictures. The text
 * checks gather visible text items recursively and compare their painted area with the panel in
 * scene coordinates, so nested and moved items are measured alike. The pixel helpers work on a
 * fresh grab of the window. The `PageScreenshots` fixture ties these together: `SetUp` resets the
 * shared state, `show` must then create the view, and only after that can `save` use it.
 */
#include "screenshot_checks.h"

#include "core/app_globals.h"
#include "settings/view_state.h"
#include "shell/color_manager.h"
#include "shell/cover_image_provider.h"
#include "shell/picture_load_scheduler.h"
#include "shell/picture_loader.h"
#include "songs/cover_picture.h"
#include "views/frames/frame_timings.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <algorithm>

namespace vestrel::test {

void forgetPictures() {
    globalPictureList() = {};
    pictureLoadScheduler().clear();
    clearImageCache();
}

QString screenshotDir() {
    const QString dir = QStringLiteral(VESTREL_BIN_DIR "/../screenshots");
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

void collectTexts(QQuickItem* item, QList<QQuickItem*>* texts) {
    // A hidden item hides its children too, so the whole branch is skipped. Opacity plays no part:
    // a fully transparent text is still collected.
    if (!item->isVisible())
        return;
    // Matched by class name, which also accepts types derived from it.
    if (item->inherits("QQuickText"))
        texts->append(item);
    for (QQuickItem* child : item->childItems())
        collectTexts(child, texts);
}

namespace {

// The part of `rect` (scene coordinates) that the clipping items from `item` up to `top` let
// through.
QRectF clippedBy(QQuickItem* item, QQuickItem* top, QRectF rect) {
    // Intersects with each clipping ancestor in turn, `top` included but nothing above it. A text
    // at y 90 to 110 in a list clipped at 0 to 100 leaves 90 to 100; with no overlap the rectangle
    // turns invalid and the loop ends.
    for (QQuickItem* holder = item; holder && rect.isValid(); holder = holder->parentItem()) {
        if (holder->clip())
            rect &= holder->mapRectToScene(QRectF(0, 0, holder->width(), holder->height()));
        if (holder == top)
            break;
    }
    return rect;
}

}  // namespace

QStringList textsOutside(QQuickItem* panel, bool scrolling) {
    QStringList outside;
    const QRectF box = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
    QList<QQuickItem*> texts;
    collectTexts(panel, &texts);
    for (QQuickItem* text : texts) {
        if (text->property("text").toString().isEmpty())
            continue;  // draws nothing (an empty field's placeholder)
        // Uses the painted size, not the item's own, so a text that overflows its item is noticed.
        QRectF drawn = text->mapRectToScene(
            QRectF(0, 0, text->property("contentWidth").toReal(), text->property("contentHeight").toReal()));
        if (scrolling) {
            drawn = clippedBy(text, panel, drawn);
            if (drawn.isEmpty())
                continue;  // scrolled out of sight
        }
        // Half a unit of slack absorbs fractional layout: with the right edge at 200, a text
        // ending at 200.4 passes and one ending at 200.6 is reported.
        if (!box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(drawn))
            outside.append(QStringLiteral("%1 drawn at %2,%3 %4x%5 in %6,%7 %8x%9")
                               .arg(text->property("text").toString())
                               .arg(drawn.x())
                               .arg(drawn.y())
                               .arg(drawn.width())
                               .arg(drawn.height())
                               .arg(box.x())
                               .arg(box.y())
                               .arg(box.width())
                               .arg(box.height()));
    }
    return outside;
}

void expectInside(QmlTestView& view, QQuickItem* panel, bool scrolling) {
    ASSERT_NE(panel, nullptr);
    const QRectF window(QPointF(0, 0), QSizeF(view.window().size()));
    const QRectF box = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
    EXPECT_TRUE(window.contains(box));
    QList<QQuickItem*> texts;
    collectTexts(panel, &texts);
    // Without this, a panel that failed to fill would pass, having no text to check.
    EXPECT_FALSE(texts.isEmpty());
    for (const QString& text : textsOutside(panel, scrolling))
        ADD_FAILURE() << text.toStdString();
}

bool coversSettled(QQuickItem* item) {
    if (!item->isVisible())
        return true;
    // A cover view: CoverArtSource's Empty (0), Image (1) and MusicNote (2); Image.Ready is 1.
    const QVariant content = item->property("content");
    // An item lacking either property yields an invalid QVariant and is not taken for a cover
    // view; only its children are checked.
    if (content.isValid() && item->property("imageStatus").isValid()) {
        const int shown = content.toInt();
        const int status = item->property("imageStatus").toInt();
        // Content 1 with status 2 (loading) is unsettled. A failed image counts as settled, since
        // waiting longer would not change it, and content 2 passes whatever the status.
        if (shown == 0 || (shown == 1 && status != 1 && status != 3 /* Error */))
            return false;
    }
    const QList<QQuickItem*> children = item->childItems();
    return std::all_of(children.begin(), children.end(), [](QQuickItem* child) { return coversSettled(child); });
}

bool writeCoverPicture(const QString& path, int size, const QColor& from, const QColor& to, int discAlpha,
                       const char* format) {
    QImage image(size, size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size, size);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(255, 255, 255, discAlpha));
    painter.setPen(Qt::NoPen);
    // Multiplying before dividing keeps the integer result: size 200 gives radius 60, a disc from
    // 40 to 160, whereas 3 / 10 alone would be 0.
    painter.drawEllipse(QPoint(size / 2, size / 2), size * 3 / 10, size * 3 / 10);
    painter.end();
    return image.save(path, format);
}

QColor colorAt(QmlTestView& view, QQuickItem* item, QPointF at) {
    const QImage image = view.window().grabWindow();
    // The grab is in device pixels: at ratio 2, scene point (10, 20) is pixel (20, 40). A point
    // outside the grab gives an invalid colour.
    const QPointF scene = item->mapToScene(at) * image.devicePixelRatio();
    const QPoint pixel(int(scene.x()), int(scene.y()));
    return image.valid(pixel) ? image.pixelColor(pixel) : QColor();
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    // Taking the larger value first makes the argument order irrelevant. Luminances 1 and 0 give
    // 1.05 / 0.05 = 21, and equal ones give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void saveScreenshot(QmlTestView& view, const QString& name, int settleMs) {
    // Let the effects settle on a fresh frame before the grab.
    QTest::qWait(settleMs);
    const QImage image = view.window().grabWindow();
    ASSERT_FALSE(image.isNull());
    const QString file = screenshotDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    ASSERT_TRUE(image.save(file)) << file.toStdString();
}

void PageScreenshots::SetUp() {
    // Comes first so that the application directory is set before the settings below change.
    TempAppDir::SetUp();
    setSourceType(SourceType::local);
    forgetPictures();
    viewModeNotifier().setValue(ViewMode::normal);
    localeNotifier().setValue(QString::fromLatin1(GetParam()));
    FrameTimings::portraitSlideDuration = std::chrono::milliseconds(40);
}

void PageScreenshots::show(const char* page, int width, int height) {
    view = std::make_unique<QmlTestView>(QString::fromLatin1(kPageWindow).arg(QLatin1String(page)).toUtf8(), width,
                                         height);
    ASSERT_TRUE(view->ok());
    // The engine belongs to the view, so the provider can be registered only once the view exists.
    registerCoverImageProvider(view->window().engine());
}

void PageScreenshots::save(const QString& name) {
    saveScreenshot(*view, QStringLiteral("%1_%2").arg(name, QString::fromLatin1(GetParam())), 350);
}

}  // namespace vestrel::test
