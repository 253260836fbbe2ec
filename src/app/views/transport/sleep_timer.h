#pragma once
// The sleep timer: a countdown after which playback pauses, at once or when the current
// track has finished. It stands still while its sheet is open and runs on, from the time
// left, once the sheet has closed however it was closed. Process-wide, never stored; QML
// sees the singleton `SleepTimer`.

#include "core/services.h"
#include "core/value_notifier.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>

class QQmlEngine;
class QJSEngine;

namespace vestrel {

class SleepTimer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Seconds left; 0 means no countdown.
    Q_PROPERTY(int remainTimes READ remainTimes NOTIFY remainTimesChanged)
    Q_PROPERTY(QString remainTimesText READ remainTimesText NOTIFY remainTimesChanged)
    Q_PROPERTY(bool pauseAfterCompleted READ pauseAfterCompleted WRITE setPauseAfterCompleted NOTIFY
                   pauseAfterCompletedChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    // The switch of the sheet is bound to it.
    Q_PROPERTY(vestrel::ValueNotifier* pauseAfterCompletedValue READ pauseAfterCompletedValue CONSTANT)

public:
    // One tick of the countdown takes one second off. Tests shorten it.
    static inline std::chrono::milliseconds tickInterval{1000};
    // The picker's largest duration: 23:59:59.
    static constexpr int kMaxSeconds = 24 * 3600 - 1;

    static SleepTimer& instance();
    static SleepTimer* create(QQmlEngine* engine, QJSEngine* scriptEngine);
    // The services whose engine the timer pauses: those of the engine that made the
    // singleton (or these), else those of engines without their own (tests).
    void useServices(Services& services);

    Notifier<int> remainTimesNotifier{0};
    Notifier<bool> pauseAfterCompletedNotifier{false};

    // hh:mm:ss (hours not wrapped, each at least two digits); empty below one second.
    static QString formatRemain(int seconds);

    int remainTimes() const { return remainTimesNotifier.value(); }
    QString remainTimesText() const { return formatRemain(remainTimes()); }
    bool pauseAfterCompleted() const { return pauseAfterCompletedNotifier.value(); }
    void setPauseAfterCompleted(bool value) { pauseAfterCompletedNotifier.setValue(value); }
    bool running() const { return m_timer.isActive(); }
    ValueNotifier* pauseAfterCompletedValue() { return &pauseAfterCompletedNotifier; }

    // The sheet opens: the countdown stands still.
    Q_INVOKABLE void sheetOpened();
    // "Confirm": the picked duration becomes the time left (clamped to 0..23:59:59).
    Q_INVOKABLE void confirm(int hours, int minutes, int seconds);
    // "Close": no time left.
    Q_INVOKABLE void closeTimer();
    // The sheet has closed, whichever way: the countdown runs when time is left.
    Q_INVOKABLE void sheetClosed();
    // Back to idle, the switch off (tests).
    void reset();

signals:
    void remainTimesChanged();
    void pauseAfterCompletedChanged();
    void runningChanged();

private:
    QPointer<Services> m_services;
    SleepTimer();
    void tick();
    void stopTimer();

    QTimer m_timer;
};

}  // namespace vestrel
