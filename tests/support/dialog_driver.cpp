#include "dialog_driver.h"

#include "shell/dialogs.h"

#include <gtest/gtest.h>
#include <QTest>

namespace vestrel::test {

namespace {
// A dialog opens and closes in a fraction of this; the margin is for a busy machine that
// draws late. Each wait ends as soon as its condition holds.
constexpr int kDialogWaitMs = 5000;
}  // namespace

QQuickItem* waitForOpenDialogPanel(QmlTestView& view) {
    const bool open = QTest::qWaitFor(
        [&] {
            const QQuickItem* dialog = view.find(QStringLiteral("animatedDialog"));
            return dialog && dialog->property("t").toDouble() == 1.0;
        },
        kDialogWaitMs);
    EXPECT_TRUE(open) << "no dialog opened";
    return open ? view.find(QStringLiteral("dialogPanel")) : nullptr;
}

void tapOutsideDialogPanel(QmlTestView& view, const QQuickItem* panel) {
    ASSERT_NE(panel, nullptr);
    const QPointF topLeft = panel->mapToScene(QPointF(0, 0));
    view.clickAt(QPointF(topLeft.x() / 2, topLeft.y() / 2));
}

bool waitUntilDialogsGone(QmlTestView& view) {
    return QTest::qWaitFor([] { return Dialogs::instance().rowCount() == 0; }, kDialogWaitMs) &&
           QTest::qWaitFor([&] { return view.find(QStringLiteral("animatedDialog")) == nullptr; }, kDialogWaitMs);
}

}  // namespace vestrel::test
