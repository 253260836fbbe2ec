#include "views/lyrics/vertical_drag_area.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QStyleHints>

#include <algorithm>
#include <cmath>

namespace vestrel {

VerticalDragArea::VerticalDragArea(QQuickItem* parent) : QQuickItem(parent) {
    setFiltersChildMouseEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
}

bool VerticalDragArea::listAt(QPointF scenePos) const {
    // Walk down the page's topmost children under the point.
    const QQuickItem* item = this;
    while (item) {
        QQuickItem* next = nullptr;
        QList<QQuickItem*> children = item->childItems();
        std::stable_sort(children.begin(), children.end(),
                         [](const QQuickItem* a, const QQuickItem* b) { return a->z() < b->z(); });
        for (auto it = children.crbegin(); it != children.crend(); ++it) {
            QQuickItem* child = *it;
            if (child->isVisible() && child->isEnabled() && child->contains(child->mapFromScene(scenePos))) {
                next = child;
                break;
            }
        }
        if (next && next->inherits("QQuickFlickable") && next->property("interactive").toBool()) {
            const int direction = next->property("flickableDirection").toInt();
            const bool vertical =
                direction == 2 /* VerticalFlick */ || direction == 3 /* HorizontalAndVertical */ ||
                (direction == 0 /* AutoFlick */ && next->property("contentHeight").toReal() > next->height());
            if (vertical)
                return true;
        }
        item = next;
    }
    return false;
}

bool VerticalDragArea::handle(QEvent::Type type, QPointF scenePos, bool fromChild) {
    switch (type) {
        case QEvent::MouseButtonPress:
            m_pressed = true;
            m_dragging = false;
            m_pressPos = m_lastPos = scenePos;
            m_velocity = 0;
            m_overList = listAt(scenePos);
            m_lastMove.start();
            return !fromChild;
        case QEvent::MouseMove: {
            if (!m_pressed || m_overList)
                return false;
            if (!m_dragging) {
                const QPointF moved = scenePos - m_pressPos;
                const int threshold = QGuiApplication::styleHints()->startDragDistance();
                if (std::abs(moved.y()) <= threshold || std::abs(moved.y()) <= std::abs(moved.x()))
                    return false;
                m_dragging = true;
                grabMouse();
                setKeepMouseGrab(true);
                emit draggingChanged();
                emit started();
            }
            const double dy = scenePos.y() - m_lastPos.y();
            const double seconds = std::max<qint64>(1, m_lastMove.restart()) / 1000.0;
            m_velocity = 0.5 * m_velocity + 0.5 * (dy / seconds);
            m_lastPos = scenePos;
            emit moved(dy);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            const bool wasDragging = m_dragging;
            if (wasDragging && m_lastMove.elapsed() > 100)
                m_velocity = 0;  // the pointer rested before the release
            m_pressed = false;
            if (wasDragging)
                finish(true);
            return wasDragging;
        }
        default:
            return false;
    }
}

void VerticalDragArea::finish(bool released) {
    m_dragging = false;
    setKeepMouseGrab(false);
    emit draggingChanged();
    if (released)
        emit ended(m_velocity);
    else
        emit cancelled();
}

bool VerticalDragArea::childMouseEventFilter(QQuickItem*, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton && !(mouse->buttons() & Qt::LeftButton) &&
                event->type() != QEvent::MouseButtonRelease)
                return false;
            return handle(event->type(), mouse->scenePosition(), true);
        }
        default:
            return false;
    }
}

void VerticalDragArea::mousePressEvent(QMouseEvent* event) { handle(event->type(), event->scenePosition(), false); }
void VerticalDragArea::mouseMoveEvent(QMouseEvent* event) { handle(event->type(), event->scenePosition(), false); }
void VerticalDragArea::mouseReleaseEvent(QMouseEvent* event) { handle(event->type(), event->scenePosition(), false); }

void VerticalDragArea::mouseUngrabEvent() {
    if (m_dragging) {
        m_pressed = false;
        finish(false);
    }
}

}  // namespace vestrel
