#pragma once
// Bounds how many cover pictures load at once. Every request names the picture key and a
// loader; a key is loaded by one loader until it is forgotten, and every request for the
// key waits for that one load. Requests of cover views that have gone are dropped when
// they reach the head of the queue, so the slots go to pictures still on screen.

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace vestrel {

class CoverPicture;

// The one-shot completion of a key's load. `dropped` is set when the scheduler was
// cleared before the load finished: the waiters go on, the picture still needs loading.
class PictureLoadSignal : public QObject {
    Q_OBJECT

public:
    bool done = false;
    bool dropped = false;

    void complete(bool wasDropped);
    // Completes when the signal has fired (at once when it already has).
    QCoro::Task<> wait();

signals:
    void finished();
};

using PictureLoadSignalPtr = std::shared_ptr<PictureLoadSignal>;

class PictureLoadScheduler {
public:
    using Loader = std::function<QCoro::Task<>()>;
    static constexpr int kLimit = 6;

    PictureLoadScheduler() = default;
    PictureLoadScheduler(const PictureLoadScheduler&) = delete;
    PictureLoadScheduler& operator=(const PictureLoadScheduler&) = delete;

    // Queues a load of `key` for the view `widgetId` (none for a request without a view)
    // and returns the key's completion signal, without waiting.
    PictureLoadSignalPtr request(const QString& key, Loader loader, std::optional<int> widgetId = std::nullopt);
    // The same, completing when the key's load has finished.
    QCoro::Task<> load(QString key, Loader loader, std::optional<int> widgetId = std::nullopt);

    // The view has gone: its queued requests are dropped when they reach the head.
    void cancel(int widgetId);
    // Forgets the picture's key, so the next request loads it again.
    void resetPicture(const CoverPicture& picture);
    // Forgets every key and request. Loads still running finish on their own; they count
    // against the old generation only, so they never free a slot of the new one.
    void clear();

    int running() const { return m_running; }
    qsizetype queued() const { return qsizetype(m_queue.size()); }
    // The most loads of one generation that ran at the same time.
    int peakRunning() const { return m_peak; }

private:
    struct Task {
        QString key;
        Loader loader;
        std::optional<int> widgetId;
        PictureLoadSignalPtr signal;
    };

    void schedule();
    QCoro::Task<> run(Task task, quint64 generation);

    int m_running = 0;
    int m_peak = 0;
    bool m_scheduling = false;
    quint64 m_generation = 0;
    std::deque<Task> m_queue;
    QHash<QString, PictureLoadSignalPtr> m_completers;
    QSet<QString> m_startedKeys;
    QSet<int> m_activeWidgetIds;
};

// The process-wide scheduler, created on first use and never replaced.
PictureLoadScheduler& pictureLoadScheduler();

// A fresh id for a cover view that asks for loads; every call gives a new one.
int nextPictureWidgetId();

}  // namespace vestrel
