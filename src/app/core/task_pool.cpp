#include "core/task_pool.h"

#include <QCoro/QCoroSignal>

#include <algorithm>

namespace vestrel {

TaskPool::TaskPool(int limit, QObject* parent) : QObject(parent), m_limit(std::max(1, limit)) {}

void TaskPool::add(Job job) {
    m_queue.push_back(std::move(job));
    pump();
}

void TaskPool::pump() {
    // A job that finishes synchronously calls back into pump(); the guard turns that into
    // one more turn of this loop instead of a deeper call.
    if (m_pumping)
        return;
    m_pumping = true;
    while (m_running < m_limit && !m_queue.empty()) {
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        ++m_running;
        m_peak = std::max(m_peak, m_running);
        run(std::move(job));  // runs on by itself; it releases its slot when done
    }
    m_pumping = false;
    if (isIdle())
        emit idle();
}

QCoro::Task<> TaskPool::run(Job job) {
    try {
        co_await job();
    } catch (...) {
        if (!m_error)
            m_error = std::current_exception();
    }
    --m_running;
    pump();
}

void TaskPool::dropQueued() {
    m_queue.clear();
    if (isIdle())
        emit idle();
}

QCoro::Task<> TaskPool::wait() {
    while (!isIdle())
        co_await qCoro(this, &TaskPool::idle);
    if (m_error) {
        auto error = std::exchange(m_error, nullptr);
        std::rethrow_exception(error);
    }
}

}  // namespace vestrel
