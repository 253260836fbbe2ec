/*
 * Moves a QML ListView and reads its geometry through properties and invokable methods, with
 * positions given as an item and a fraction of the list's height. A jump writes contentY at once,
 * a scroll animates it and ends with a correcting jump, and a pixel offset serves the per-frame
 * glide. Each of them stops the running animation first, so that two movements never write
 * contentY together.
 */
#include "quick_lyric_list_port.h"

#include <QObject>

#include <algorithm>
#include <cmath>

namespace vestrel {

QuickLyricListPort::QuickLyricListPort(QQuickItem* listView) : m_list(listView) {
    m_animation.setTargetObject(listView);
    m_animation.setPropertyName("contentY");
    // An animated scroll ends exactly where the item stands once laid out, whatever the
    // list estimated for the items it had not built yet.
    QObject::connect(&m_animation, &QAbstractAnimation::finished, &m_animation, [this] {
        // -1 means no correction is due. A scroll stopped midway does not emit finished, so only
        // one that reached its end gets here.
        if (m_correctItem >= 0) {
            const int item = std::exchange(m_correctItem, -1);
            jumpTo(item, m_correctAlignment);
        }
    });
}

QuickLyricListPort::~QuickLyricListPort() { m_animation.stop(); }

// A positive height is required because visibleItems divides by it.
bool QuickLyricListPort::attached() const { return m_list && m_list->window() && m_list->height() > 0; }

// Null for an item the list has not built, which callers use as an end mark or a reason to fall
// back.
QQuickItem* QuickLyricListPort::itemAt(int index) const {
    QQuickItem* item = nullptr;
    QMetaObject::invokeMethod(m_list.data(), "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, index));
    return item;
}

int QuickLyricListPort::indexAt(double y) const {
    int index = -1;
    QMetaObject::invokeMethod(m_list.data(), "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, 0.0), Q_ARG(qreal, y));
    return index;
}

double QuickLyricListPort::contentY() const { return m_list->property("contentY").toDouble(); }

// A ListView's origin can move away from 0, so both bounds count from it. With origin 0, content
// 1000 and height 400 the limit is 600; content shorter than the list leaves only the origin.
double QuickLyricListPort::clampContentY(double y) const {
    const double origin = m_list->property("originY").toDouble();
    const double limit = origin + std::max(0.0, m_list->property("contentHeight").toDouble() - m_list->height());
    return std::clamp(y, origin, limit);
}

std::vector<VisibleLyricItem> QuickLyricListPort::visibleItems() const {
    std::vector<VisibleLyricItem> items;
    if (!attached())
        return items;
    const double top = contentY();
    const double height = m_list->height();
    int first = indexAt(top);
    // The top edge may hit no item, for example in a gap, so one pixel lower is tried before
    // giving up.
    if (first < 0)
        first = indexAt(top + 1);
    if (first < 0)
        return items;
    for (int i = first;; ++i) {
        QQuickItem* item = itemAt(i);
        if (!item)
            break;
        const double edge = item->y() - top;
        // The list may keep items built beyond its lower edge, so a built item is not proof of a
        // visible one.
        if (edge >= height)
            break;
        // Edges are fractions of the height: an item at 1100 with the top at 1000 and height 500
        // gives 0.2. One cut off by the top edge gives a negative value.
        if (edge + item->height() > 0)
            items.push_back({i, edge / height});
    }
    return items;
}

// Moves the list as a side effect: positioning at the item (mode 0, its beginning) makes the list
// build it, so its real y can be read. An item at 2000 with alignment 0.4 and height 500 gives
// 1800.
double QuickLyricListPort::targetFor(int item, double alignment) {
    QMetaObject::invokeMethod(m_list.data(), "positionViewAtIndex", Q_ARG(int, item), Q_ARG(int, 0));
    QQuickItem* delegate = itemAt(item);
    if (!delegate)
        return contentY();
    return clampContentY(delegate->y() - alignment * m_list->height());
}

void QuickLyricListPort::jumpTo(int item, double alignment) {
    if (!attached())
        return;
    m_animation.stop();
    m_correctItem = -1;
    m_list->setProperty("contentY", targetFor(item, alignment));
}

void QuickLyricListPort::scrollTo(int item, double alignment) {
    if (!attached())
        return;
    m_animation.stop();
    const double from = contentY();
    const double to = targetFor(item, alignment);
    // Undoes the move made by targetFor, so the animation starts from where the list stood.
    m_list->setProperty("contentY", from);
    m_correctItem = item;
    m_correctAlignment = alignment;
    animate(to, int(scrollDuration.count()), QEasingCurve::InOutCubic);
}

void QuickLyricListPort::animateOffset(double pixels, long long) {
    if (!attached())
        return;
    // The spring steps once per displayed frame, so the step is applied at once: an
    // animation over most of a frame would be replaced by the next step before Qt's
    // animation timer first advanced it, and the list would not move at all.
    m_animation.stop();
    m_correctItem = -1;
    // Clamped on every step, so a glide stops at the ends of the content.
    m_list->setProperty("contentY", clampContentY(contentY() + pixels));
}

void QuickLyricListPort::animate(double to, int durationMs, QEasingCurve::Type curve) {
    // With no duration the value is written directly and the animation is not started.
    if (durationMs <= 0) {
        m_list->setProperty("contentY", to);
        return;
    }
    m_animation.setStartValue(contentY());
    m_animation.setEndValue(to);
    m_animation.setDuration(durationMs);
    m_animation.setEasingCurve(curve);
    m_animation.start();
}

}  // namespace vestrel
