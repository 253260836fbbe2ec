#pragma once
// What the screenshot tests share: where the pictures go, and the check that a user can
// see every text of a panel (each inside the panel, the panel inside the window).

#include "qml_test_view.h"

#include <QList>
#include <QQuickItem>
#include <QString>

namespace vestrel::test {

// <build>/screenshots, created when missing.
QString screenshotDir();
// The visible text items of `item` and below.
void collectTexts(QQuickItem* item, QList<QQuickItem*>* texts);
// Every text of `panel` lies inside it, and it lies inside the window (test failures).
void expectInside(QmlTestView& view, QQuickItem* panel);
// Grabs the window after `settleMs` and saves it as <screenshotDir>/<name>.png.
void saveScreenshot(QmlTestView& view, const QString& name, int settleMs = 60);

}  // namespace vestrel::test
