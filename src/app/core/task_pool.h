#pragma once
// A bounded pool of asynchronous jobs: at most `limit` run at once, the others wait
// their turn in the order they were added. The library synchronisation runs its tag
// reads and server page fetches through it.

#include <QCoro/QCoroTask>
#include <QObject>

#include <deque>
#include <exception>
#include <functional>

namespace vestrel {

class TaskPool : public QObject {
    Q_OBJECT
public:
    using Job = std::function<QCoro::Task<>()>;
    static constexpr int kDefaultLimit = 6;

    explicit TaskPool(int limit = kDefaultLimit, QObject* parent = nullptr);

    // Queues `job`; it starts at once when fewer than `limit` jobs run. A job that
    // completes without suspending frees its slot immediately, so long runs of such
    // jobs do not nest.
    void add(Job job);

    // Completes when every job added so far (and any added while waiting) has finished.
    // The first exception a job threw is rethrown here, after all jobs have finished.
    QCoro::Task<> wait();
    // Drops the jobs that have not started; the running ones finish on their own.
    void dropQueued();

    int limit() const { return m_limit; }
    int running() const { return m_running; }
    qsizetype queued() const { return static_cast<qsizetype>(m_queue.size()); }
    bool isIdle() const { return m_running == 0 && m_queue.empty(); }
    // The largest number of jobs that ran at the same time.
    int peakRunning() const { return m_peak; }

signals:
    void idle();

private:
    void pump();
    QCoro::Task<> run(Job job);

    const int m_limit;
    int m_running = 0;
    int m_peak = 0;
    bool m_pumping = false;
    std::deque<Job> m_queue;
    std::exception_ptr m_error;
};

}  // namespace vestrel
