#pragma once
// How a touch on the seek bar is read: it decides once, after the first move of a few
// pixels, whether it is a horizontal drag (which seeks) or a vertical one (which is no
// seek, so a page under the bar can scroll), and holds that direction until the finger is
// lifted. A touch that never moves that far is a tap.

#include "views/transport/seek_bar_controller.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>
#include <QPointer>

namespace vestrel {

// The direction lock alone: what each pointer event of one touch means.
class DragDirectionLock {
public:
    // The move, in pixels along either axis, after which the direction is decided.
    static constexpr double kSlop = 4;

    enum class Direction { undecided, horizontal, vertical };
    // What a move means: nothing yet, the start of a vertical drag (the touch seeks
    // nothing from here on), or a horizontal drag to the pointer.
    enum class Move { none, verticalStarted, horizontalDrag };
    // What the end of a touch means: a tap at the pointer, the end of a horizontal drag,
    // the touch given up (a cancel before or during a vertical drag), or nothing (a
    // vertical drag ended).
    enum class End { tap, dragEnded, abandoned, none };

    void press(double x, double y);
    Move move(double x, double y);
    End release();
    End cancel();
    Direction direction() const { return m_direction; }

private:
    double m_startX = 0;
    double m_startY = 0;
    Direction m_direction = Direction::undecided;
};

// The seek bar's touch band in QML: forwards each pointer event and lets the lock decide
// what the bar's controller hears.
class SeekBarTouch : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vestrel::SeekBarController* bar READ bar WRITE setBar NOTIFY barChanged)

public:
    using QObject::QObject;

    SeekBarController* bar() const { return m_bar; }
    void setBar(SeekBarController* bar);

    Q_INVOKABLE void pressed(double x, double y);
    Q_INVOKABLE void moved(double x, double y);
    Q_INVOKABLE void released(double x);
    Q_INVOKABLE void canceled();

signals:
    void barChanged();

private:
    QPointer<SeekBarController> m_bar;
    DragDirectionLock m_lock;
};

}  // namespace vestrel
