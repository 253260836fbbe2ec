#pragma once
// The sync line of the frames: while a sync of the library runs, how far it has come
// (folders walked, songs found, a bar when the end is known); when it ends, a short
// result ("Library synced: 201 songs", or the failure and its reason) for a few seconds.
// A sync that ends before `showDelay` without changing the song count and without failing
// shows nothing at all.

#include "views/view_services.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

namespace vestrel {

class SyncStatusController : public QObject, public ServicesReceiver {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    // 0..1 when the end is known, -1 while it is not.
    Q_PROPERTY(double progress READ progress NOTIFY changed)

public:
    // A sync shorter than this shows no progress.
    static inline std::chrono::milliseconds showDelay{400};
    // How often the progress is read while it shows.
    static inline std::chrono::milliseconds pollInterval{200};
    // How long a result stays; a failure stays longer.
    static inline std::chrono::milliseconds resultDuration{4000};
    static inline std::chrono::milliseconds failureDuration{10000};

    // QML makes it with no services; C++ hands them over. The progress is read from the
    // current library of the services.
    explicit SyncStatusController(QObject* parent = nullptr);
    explicit SyncStatusController(Services& services, QObject* parent = nullptr);

    bool shown() const { return m_shown; }
    bool running() const { return m_running; }
    bool failed() const { return m_failed; }
    QString text() const { return m_text; }
    double progress() const { return m_progress; }

    // Hides a result before its time.
    Q_INVOKABLE void dismiss();

signals:
    void changed();

private:
    void follow();
    void syncStateChanged();
    void started();
    void ended();
    void readProgress();
    void resultText();

    bool m_running = false;
    bool m_shown = false;
    bool m_failed = false;
    bool m_showsResult = false;
    QString m_text;
    double m_progress = -1;
    QTimer m_showTimer;
    QTimer m_pollTimer;
    QTimer m_hideTimer;
};

}  // namespace vestrel
