#pragma once
// Writes state files on one background thread, so that saving a queue of 100,000 songs
// does not hold up the user interface. Writes happen in the order asked, each atomically;
// a write that still waits is replaced by a newer one of the same file.

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class QObject;

namespace vestrel {

class StateFileWriter {
public:
    // Log lines and whatever the encoders hold are handed back to `uiContext`'s thread
    // (the thread that owns the records the encoders read). `uiContext` must outlive the
    // writer.
    explicit StateFileWriter(QObject* uiContext);
    // Finishes every waiting write first.
    ~StateFileWriter();
    StateFileWriter(const StateFileWriter&) = delete;
    StateFileWriter& operator=(const StateFileWriter&) = delete;

    // Writes the bytes that `encode` makes, on the writer's thread, to `path`. `encode`
    // may only read what no one changes meanwhile (copies of lists, song ids).
    void write(const QString& path, std::function<QByteArray()> encode);
    // Returns once every write asked for so far is done.
    void flush();

private:
    struct Job {
        QString path;
        std::function<QByteArray()> encode;
    };
    void run();
    void handBack(std::function<void()> work);

    QObject* const m_context;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace vestrel
