#include "dialog_driver.h"

#include "shell/dialogs.h"

#include <gtest/gtest.h>
#include <QTest>

namespace vestrel::test {

QQuickItem* waitForOpenDialogPanel(QmlTestView& view) {
    const bool open = QTest::qWaitFor(
        [&] {
            const QQuickItem* dialog = view.find(QStringLiteral("animatedDialog"));
            return dialog && dialog->property("t").toDouble() == 1.0;
        },
        2000);
    EXPECT_TRUE(open) << "no dialog opened";
    return open ? view.find(QStringLiteral("dialogPanel")) : nullptr;
}

void tapOutsideDialogPanel(QmlTestView& view, const QQuickItem* panel) {
    ASSERT_NE(panel, nullptr);
    const QPointF topLeft = panel->mapToScene(QPointF(0, 0));
    view.clickAt(QPointF(topLeft.x() / 2, topLeft.y() / 2));
}

bool waitUntilDialogsGone(QmlTestView& view) {
    return QTest::qWaitFor([] { return Dialogs::instance().rowCount() == 0; }, 2000) &&
           QTest::qWaitFor([&] { return view.find(QStringLiteral("animatedDialog")) == nullptr; }, 2000);
}

}  // namespace vestrel::test
