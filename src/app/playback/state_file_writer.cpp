/*
 * Queues encode jobs by path and runs them one at a time on the writer's own thread. write() adds
 * or replaces a job; run() takes the front one, encodes and writes it with the lock released, then
 * hands the encoder back to the context's thread. The queue and both flags are shared under
 * m_mutex, and one condition variable wakes run() and flush() alike, hence notify_all.
 */
#include "playback/state_file_writer.h"

#include "core/atomic_file.h"
#include "core/logger.h"

#include <QMetaObject>
#include <QObject>

#include <algorithm>

namespace vestrel {

// m_thread is declared last, so the mutex, queue and flags exist before run() uses them.
StateFileWriter::StateFileWriter(QObject* uiContext) : m_context(uiContext), m_thread([this] { run(); }) {}

StateFileWriter::~StateFileWriter() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void StateFileWriter::write(const QString& path, std::function<QByteArray()> encode) {
    std::function<QByteArray()> replaced;  // dropped here, on the caller's thread
    {
        std::lock_guard lock(m_mutex);
        auto waiting = std::find_if(m_jobs.begin(), m_jobs.end(), [&](const Job& job) { return job.path == path; });
        // A replaced job keeps its place: with A and B waiting, a new A still goes before B. A job
        // being written has already left m_jobs, so a newer one for its path is queued.
        if (waiting != m_jobs.end()) {
            replaced = std::exchange(waiting->encode, std::move(encode));
        } else {
            m_jobs.push_back(Job{path, std::move(encode)});
        }
    }
    m_changed.notify_all();
}

void StateFileWriter::flush() {
    std::unique_lock lock(m_mutex);
    // The job being written is no longer in m_jobs, so an empty queue alone does not mean done.
    m_changed.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

void StateFileWriter::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        if (m_jobs.empty())
            return;  // stopping, and nothing left to write
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_busy = true;
        lock.unlock();

        QString error;
        if (!writeFileAtomically(job.path, job.encode(), &error)) {
            const QString line = QStringLiteral("Could not write ") + job.path + QStringLiteral(": ") + error;
            handBack([line] { logger().output(line); });
        }
        // The encoder may hold the last reference to song records: they go where they live.
        handBack([encode = std::move(job.encode)] {});

        lock.lock();
        m_busy = false;
        m_changed.notify_all();
    }
}

void StateFileWriter::handBack(std::function<void()> work) {
    QMetaObject::invokeMethod(m_context, std::move(work), Qt::QueuedConnection);
}

}  // namespace vestrel
