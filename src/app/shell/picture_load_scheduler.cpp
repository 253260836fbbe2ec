#include "shell/picture_load_scheduler.h"

#include "songs/cover_picture.h"

#include <QCoro/QCoroSignal>

#include <algorithm>

namespace vestrel {

void PictureLoadSignal::complete(bool wasDropped) {
    if (done)
        return;
    done = true;
    dropped = wasDropped;
    emit finished();
}

QCoro::Task<> PictureLoadSignal::wait() {
    if (!done)
        co_await qCoro(this, &PictureLoadSignal::finished);
}

PictureLoadSignalPtr PictureLoadScheduler::request(const QString& key, Loader loader, std::optional<int> widgetId) {
    PictureLoadSignalPtr& signal = m_completers[key];
    if (!signal)
        signal = std::make_shared<PictureLoadSignal>();
    if (widgetId)
        m_activeWidgetIds.insert(*widgetId);
    PictureLoadSignalPtr result = signal;
    m_queue.push_back({key, std::move(loader), widgetId, result});
    schedule();
    return result;
}

QCoro::Task<> PictureLoadScheduler::load(QString key, Loader loader, std::optional<int> widgetId) {
    const PictureLoadSignalPtr signal = request(key, std::move(loader), widgetId);
    co_await signal->wait();
}

void PictureLoadScheduler::schedule() {
    // A task whose key already started finishes without suspending and calls back in here;
    // the guard turns that into one more turn of this loop instead of a deeper call.
    if (m_scheduling)
        return;
    m_scheduling = true;
    while (m_running < kLimit && !m_queue.empty()) {
        Task task = std::move(m_queue.front());
        m_queue.pop_front();
        if (task.widgetId && !m_activeWidgetIds.contains(*task.widgetId))
            continue;  // its view has gone; the key's signal is left alone
        ++m_running;
        m_peak = std::max(m_peak, m_running);
        run(std::move(task), m_generation);  // runs on by itself and frees its slot when done
    }
    m_scheduling = false;
}

QCoro::Task<> PictureLoadScheduler::run(Task task, quint64 generation) {
    if (!m_startedKeys.contains(task.key)) {
        m_startedKeys.insert(task.key);
        try {
            co_await task.loader();
        } catch (...) {
            // Loaders handle their own failures; one that throws still ends its load.
        }
        task.signal->complete(false);
    }
    if (generation != m_generation)
        co_return;  // cleared meanwhile: this load's slot belonged to the old generation
    --m_running;
    schedule();
}

void PictureLoadScheduler::cancel(int widgetId) { m_activeWidgetIds.remove(widgetId); }

void PictureLoadScheduler::resetPicture(const CoverPicture& picture) {
    m_startedKeys.remove(picture.key);
    m_completers.remove(picture.key);
}

void PictureLoadScheduler::clear() {
    const QHash<QString, PictureLoadSignalPtr> completers = std::exchange(m_completers, {});
    m_queue.clear();
    m_activeWidgetIds.clear();
    m_startedKeys.clear();
    m_running = 0;
    m_peak = 0;
    ++m_generation;
    // Nobody would complete these any more; whoever waits goes on with a picture that
    // still needs loading instead of waiting for ever.
    for (const PictureLoadSignalPtr& signal : completers)
        signal->complete(true);
}

PictureLoadScheduler& pictureLoadScheduler() {
    static auto* scheduler = new PictureLoadScheduler;
    return *scheduler;
}

int nextPictureWidgetId() {
    static int pictureWidgetIdCounter = 0;
    return pictureWidgetIdCounter++;
}

}  // namespace vestrel
