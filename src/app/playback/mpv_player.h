#pragma once
// The media engine of the program: one audio-only libmpv instance. Every request goes to
// libmpv asynchronously and is awaited through its reply; libmpv's events are drained on
// the thread that owns the player (the UI thread), woken by libmpv's wakeup callback, so
// nothing polls and nothing blocks on the engine's threads.

#include "playback/media_player.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <coroutine>
#include <optional>

struct mpv_handle;
struct mpv_event;

namespace vestrel {

class MpvPlayer final : public MediaPlayer {
    Q_OBJECT

public:
    // Options set before the engine starts, after the program's own start options, as name
    // and value. Empty for the program; tests set "ao" to "null" here.
    static inline QList<QPair<QByteArray, QByteArray>> extraOptions;
    // A position this close to the duration counts as the end of the track.
    static constexpr std::chrono::milliseconds kEndTolerance{50};

    // Sets LC_NUMERIC to "C", as libmpv requires. The engine itself starts with the first
    // request (or `isValid`), loading libmpv then if `preloadMediaEngine` has not. When
    // libmpv cannot be started the player stays usable and does nothing; `isValid` tells.
    explicit MpvPlayer(QObject* parent = nullptr);
    ~MpvPlayer() override;

    bool isValid() { return ensureStarted(); }

    QCoro::Task<bool> open(QString address, HttpHeaders headers, std::optional<std::chrono::milliseconds> start,
                           bool play) override;
    QCoro::Task<> play() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> stop() override;
    QCoro::Task<> seek(std::chrono::milliseconds position) override;
    QCoro::Task<> setVolume(double volume) override;
    QCoro::Task<bool> setAudioFilter(QString filter) override;
    void shutdown() override;

    std::chrono::microseconds position() const override { return m_position; }
    std::chrono::microseconds duration() const override { return m_duration; }

    // Which engine log messages of level "error" count as errors of playback.
    static bool isPlaybackError(const QString& prefix, const QString& text);
    // Whether a log message of any level tells that a server answered a stream request
    // with an error status; it counts as an error of playback too.
    static bool isRefusedStream(const QString& prefix, const QString& text);

private:
    struct Reply;
    struct ReplyAwaiter;
    struct PendingFile {
        QString address;
        HttpHeaders headers;
        std::optional<std::chrono::milliseconds> start;
    };

    // A request handed to libmpv: its reply id, or the error when it was not taken.
    struct Sent {
        int sendResult;
        quint64 id;
    };
    // Requests go out at once, without waiting, so that the requests of one operation
    // reach libmpv together and in order even when operations overlap; their answers
    // (0 or a libmpv error code) are awaited with `reply`. Every request must be awaited.
    // Arguments are copied before these return.
    Sent sendCommand(const char* name, const char* arg1 = nullptr, const char* arg2 = nullptr);
    Sent sendString(const char* name, const char* value);
    ReplyAwaiter reply(Sent sent);

    // Starts the engine unless it runs or already failed (or was shut down); whether it runs.
    bool ensureStarted();
    void startEngine();

    // Reads every pending event of libmpv; queued by the wakeup callback.
    Q_INVOKABLE void drainEvents();
    void handleEvent(const mpv_event& event);
    void handleHook(const QByteArray& name, quint64 id);
    // Whether the open track stands at its end, reported or not.
    bool standsAtEnd() const;
    void setPosition(std::chrono::microseconds position);
    void setDuration(std::chrono::microseconds duration);

    mpv_handle* m_mpv = nullptr;
    bool m_startTried = false;
    quint64 m_nextReply = 1;
    QHash<quint64, std::coroutine_handle<>> m_waiting;
    QHash<quint64, int> m_results;

    std::optional<PendingFile> m_pending;
    std::chrono::microseconds m_position{0};
    std::chrono::microseconds m_duration{0};
    bool m_isOpen = false;  // from open until stop
    bool m_toldToPlay = false;
    bool m_completed = false;
    bool m_eofReached = false;
    // The first error of playback since the current file started: why it failed.
    QString m_failureCause;
};

// Loads libmpv on a worker thread, so that the first player to start finds it loaded.
void preloadMediaEngine();

}  // namespace vestrel
