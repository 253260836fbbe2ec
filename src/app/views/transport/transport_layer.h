#pragma once
// Opens the views that slide over the whole window from the transport controls: the
// desktop queue panel, the phone queue sheet and the sleep-timer sheet. They live in one
// layer of the window, below the dialogs, so the dialogs they open (confirmations, the
// play-mode chooser, song options) show above them. QML sees the singleton
// `TransportLayer`; the layer listens to its signals.

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>

class QQmlEngine;
class QJSEngine;

namespace vestrel {

class TransportLayer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static TransportLayer& instance();
    static TransportLayer* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    Q_INVOKABLE void openQueuePanel() { emit queuePanelRequested(); }
    Q_INVOKABLE void openQueueSheet() { emit queueSheetRequested(); }
    // The sleep timer's sheet (the lyrics page's timer button).
    Q_INVOKABLE void displayTimedPauseSetting() { emit sleepTimerSheetRequested(); }
    // Closes whatever the layer shows; also sent when a queue view emptied the queue, so
    // every view over the queue (the lyrics page too) can close.
    Q_INVOKABLE void closeAll() { emit closeRequested(); }

signals:
    void queuePanelRequested();
    void queueSheetRequested();
    void sleepTimerSheetRequested();
    void closeRequested();

private:
    TransportLayer() = default;
};

}  // namespace vestrel
