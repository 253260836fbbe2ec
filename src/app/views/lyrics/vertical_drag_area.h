#pragma once
// An item that watches the pointer over its children and reports vertical drags that no
// scrolling list below the press takes: a press, a movement past the drag threshold that is
// more vertical than horizontal, then the item keeps the pointer until the release. The
// phone lyrics page uses it to be pulled down.

#include <QtQml/qqmlregistration.h>
#include <QElapsedTimer>
#include <QPointF>
#include <QQuickItem>

namespace vestrel {

class VerticalDragArea : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)

public:
    explicit VerticalDragArea(QQuickItem* parent = nullptr);

    bool dragging() const { return m_dragging; }

signals:
    void draggingChanged();
    void started();
    void moved(double deltaY);
    // `velocity`: downwards in logical pixels per second over the last movements.
    void ended(double velocity);
    void cancelled();

protected:
    bool childMouseEventFilter(QQuickItem* item, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;

private:
    // True when the event was taken by the drag.
    bool handle(QEvent::Type type, QPointF scenePos, bool fromChild);
    // A vertically scrolling list lies under the scene point.
    bool listAt(QPointF scenePos) const;
    void finish(bool released);

    bool m_pressed = false;
    bool m_overList = false;
    bool m_dragging = false;
    QPointF m_pressPos;
    QPointF m_lastPos;
    double m_velocity = 0;
    QElapsedTimer m_lastMove;
};

}  // namespace vestrel
