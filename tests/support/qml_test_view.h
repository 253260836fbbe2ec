#pragma once
// A real Qt Quick window for tests: App's QML module is importable, a snippet of QML is
// its content, and items are found by objectName and clicked where a user would click.

#include <QByteArray>
#include <QPointF>
#include <QQuickItem>
#include <QQuickView>
#include <QString>

#include <memory>

namespace vestrel::test {

// The first visible item of that objectName at or below `item`, or null.
QQuickItem* findVisible(QQuickItem* item, const QString& objectName);
// The first item of that objectName at or below `item`, shown or not, or null.
QQuickItem* findItem(QQuickItem* item, const QString& objectName);

class QmlTestView {
public:
    // Builds `qml` (a whole QML document) as the window's content, sized w x h, shows the
    // window and waits until it is exposed. `ok()` is false when the QML failed.
    explicit QmlTestView(const QByteArray& qml, int width = 800, int height = 600);
    ~QmlTestView();

    bool ok() const { return m_root != nullptr; }
    QQuickView& window() { return m_view; }
    QQuickItem* root() const { return m_root; }

    // The first visible item of that objectName, or null.
    QQuickItem* find(const QString& objectName) const;
    // Clicks the middle of the item, or a point of the window.
    void click(const QQuickItem* item);
    void clickAt(QPointF windowPoint);

private:
    QQuickView m_view;
    QQuickItem* m_root = nullptr;
};

}  // namespace vestrel::test
