/*
 * Creates the QML snippet in the view's own engine and hangs its root item below the window's
 * content item. Lookups walk the tree of visual children from there, and clicks are sent to the
 * window at scene coordinates, so they pass through normal event delivery.
 */
#include "qml_test_view.h"

#include "playback/playback_engine.h"
#include "shell/cover_image_provider.h"
#include "shell/gamepad_input_layer.h"
#include "shell/l10n.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <gtest/gtest.h>

namespace vestrel::test {

namespace {

// Depth first, a parent before its children. With visibleOnly a hidden item ends the search of its
// whole branch.
QQuickItem* findIn(QQuickItem* item, const QString& objectName, bool visibleOnly) {
    if (!item || (visibleOnly && !item->isVisible()))
        return nullptr;
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findIn(child, objectName, visibleOnly))
            return found;
    }
    return nullptr;
}

}  // namespace

QQuickItem* findVisible(QQuickItem* item, const QString& objectName) { return findIn(item, objectName, true); }

QQuickItem* findItem(QQuickItem* item, const QString& objectName) { return findIn(item, objectName, false); }

QmlTestView::QmlTestView(const QByteArray& qml, int width, int height) {
    m_view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // As at start-up: covers come from the image provider.
    registerCoverImageProvider(m_view.engine());
    m_view.resize(width, height);
    QQmlComponent component(m_view.engine());
    component.setData(qml, QUrl(QStringLiteral("qrc:/qt/qml/Vestrel/test/TestContent.qml")));
    QObject* created = component.create();
    // A failure is recorded without stopping the test, and the window stays unshown, so the caller
    // has to check ok() before using root().
    if (!created) {
        ADD_FAILURE() << component.errorString().toStdString();
        return;
    }
    m_root = qobject_cast<QQuickItem*>(created);
    if (!m_root) {
        // m_root is null here, so the destructor wouldn't free the object.
        delete created;
        ADD_FAILURE() << "the test QML is not an Item";
        return;
    }
    m_root->setParentItem(m_view.contentItem());
    m_root->setSize(QSizeF(width, height));
    m_view.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_view));
}

// setParentItem() gives the root a visual parent but no owner, so it is deleted here, while the
// view and its engine are still alive.
QmlTestView::~QmlTestView() { delete m_root; }

QQuickItem* QmlTestView::find(const QString& objectName) const { return findVisible(m_view.contentItem(), objectName); }

void QmlTestView::click(const QQuickItem* item) {
    ASSERT_NE(item, nullptr);
    // A 100 x 40 item at (10, 20) in the scene is clicked at (60, 40).
    clickAt(item->mapToScene(QPointF(item->width() / 2, item->height() / 2)));
}

void QmlTestView::clickAt(QPointF windowPoint) {
    QTest::mouseClick(&m_view, Qt::LeftButton, Qt::NoModifier, windowPoint.toPoint());
}

}  // namespace vestrel::test
