/*
 * Sorts a touch into a tap, a horizontal drag or a vertical drag, and passes the result to the
 * seek bar. DragDirectionLock decides the direction once per press and keeps it until release or
 * cancel; SeekBarTouch maps its answers to the bar's calls. The lock is updated even when no bar
 * is set, so its state still follows the touch.
 */
#include "views/transport/seek_bar_touch.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vestrel {

void DragDirectionLock::press(double x, double y) {
    m_startX = x;
    m_startY = y;
    m_direction = Direction::undecided;
}

DragDirectionLock::Move DragDirectionLock::move(double x, double y) {
    if (m_direction == Direction::undecided) {
        const double dx = std::abs(x - m_startX);
        const double dy = std::abs(y - m_startY);
        // Compares the longer axis, so a slanted movement is judged by its larger part. Reaching
        // kSlop exactly is enough, and a tie goes to horizontal.
        if (std::max(dx, dy) < kSlop)
            return Move::none;
        m_direction = dx >= dy ? Direction::horizontal : Direction::vertical;
        // Reported once; later moves of the same touch return none, so the bar is not told again.
        if (m_direction == Direction::vertical)
            return Move::verticalStarted;
    }
    return m_direction == Direction::horizontal ? Move::horizontalDrag : Move::none;
}

DragDirectionLock::End DragDirectionLock::release() {
    const Direction was = std::exchange(m_direction, Direction::undecided);
    switch (was) {
        case Direction::horizontal:
            return End::dragEnded;
        case Direction::undecided:
            return End::tap;
        case Direction::vertical:
            return End::none;
    }
    return End::none;
}

// Unlike release(), an undecided touch is abandoned here and does not count as a tap.
DragDirectionLock::End DragDirectionLock::cancel() {
    const Direction was = std::exchange(m_direction, Direction::undecided);
    return was == Direction::horizontal ? End::dragEnded : End::abandoned;
}

void SeekBarTouch::setBar(SeekBarController* bar) {
    if (m_bar == bar)
        return;
    m_bar = bar;
    emit barChanged();
}

void SeekBarTouch::pressed(double x, double y) {
    m_lock.press(x, y);
    if (m_bar)
        m_bar->press();
}

void SeekBarTouch::moved(double x, double y) {
    const DragDirectionLock::Move move = m_lock.move(x, y);
    if (!m_bar)
        return;
    if (move == DragDirectionLock::Move::verticalStarted)
        m_bar->verticalDragStarted();
    else if (move == DragDirectionLock::Move::horizontalDrag)
        m_bar->dragTo(x);
}

void SeekBarTouch::released(double x) {
    const DragDirectionLock::End end = m_lock.release();
    if (!m_bar)
        return;
    // A drag ends at the last position moved to; only a tap uses the release position.
    if (end == DragDirectionLock::End::dragEnded)
        m_bar->endDrag();
    else if (end == DragDirectionLock::End::tap)
        m_bar->tap(x);
}

void SeekBarTouch::canceled() {
    const DragDirectionLock::End end = m_lock.cancel();
    if (!m_bar)
        return;
    // A canceled horizontal drag still seeks to where it had got. Otherwise the bar's
    // vertical-drag call is reused to drop the pressed state without seeking.
    if (end == DragDirectionLock::End::dragEnded)
        m_bar->endDrag();
    else
        m_bar->verticalDragStarted();
}

}  // namespace vestrel
