#include "playback/mpv_player.h"

#include "core/logger.h"

#include <mpv/client.h>

#include <QLibrary>
#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <clocale>

namespace vestrel {

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// Set before the engine starts, because they decide what starts with it.
constexpr std::pair<const char*, const char*> kStartOptions[] = {
    {"idle", "yes"},
    {"vo", "null"},
    {"osc", "no"},
    // mpv's own Lua scripts (on-screen controller, stats, console, youtube-dl hook, auto
    // profiles) each run a Lua state on a thread of their own; nothing here shows or uses them.
    {"load-scripts", "no"},
    {"ytdl", "no"},
    {"load-stats-overlay", "no"},
    {"load-osd-console", "no"},
    {"load-auto-profiles", "no"},
};

// Set once the engine runs, each only when the linked libmpv knows it (older versions lack
// some); all of them take effect from the next file on.
constexpr std::pair<const char*, const char*> kOptions[] = {
    {"vid", "no"},
    {"pause", "yes"},
    {"keep-open", "yes"},
    {"audio-display", "no"},
    {"network-timeout", "5"},
    {"cache", "yes"},
    {"cache-on-disk", "yes"},
    {"hr-seek", "yes"},
    {"hr-seek-framedrop", "no"},
    {"demuxer-max-bytes", "33554432"},
    {"demuxer-max-back-bytes", "33554432"},
    {"osd-level", "0"},
    {"sub-ass", "no"},
    {"sub-visibility", "no"},
    {"secondary-sub-visibility", "no"},
    {"subs-fallback", "yes"},
    {"subs-with-matching-audio", "yes"},
    {"scale", "bilinear"},
    {"dscale", "bilinear"},
    {"dither", "no"},
    {"correct-downscaling", "no"},
    {"linear-downscaling", "no"},
    {"sigmoid-upscaling", "no"},
    {"hdr-compute-peak", "no"},
    {"demuxer-lavf-o",
     "seg_max_retry=5,strict=experimental,allowed_extensions=ALL,"
     "protocol_whitelist=[udp,rtp,tcp,tls,data,file,http,https,crypto]"},
    {"sub-auto", "no"},
};

// libmpv is opened when the first player starts rather than linked: it brings about two
// hundred libraries whose loading would otherwise hold up the program's first frame.
// Every function the player calls is looked up once.
// clang-format off
#define VESTREL_MPV_FUNCTIONS(X)                                                                    \
    X(create) X(initialize) X(set_option_string) X(error_string) X(terminate_destroy)              \
    X(get_property) X(free_node_contents) X(request_log_messages) X(observe_property) X(hook_add)  \
    X(set_wakeup_callback) X(command_async) X(set_property_async) X(wait_event)                    \
    X(get_property_string) X(free) X(set_property) X(set_property_string) X(hook_continue)
// clang-format on

struct MpvApi {
#define VESTREL_MPV_POINTER(name) decltype(&::mpv_##name) name = nullptr;
    VESTREL_MPV_FUNCTIONS(VESTREL_MPV_POINTER)
#undef VESTREL_MPV_POINTER
    bool loaded = false;
    QString error;
};

// Loaded on first use, from any thread (a second caller waits for the first).
const MpvApi& libmpv() {
    static const MpvApi api = [] {
        MpvApi a;
        auto* library = new QLibrary(QStringLiteral("mpv"), 2);  // kept loaded for the whole run
        if (!library->load()) {
            a.error = library->errorString();
            return a;
        }
        bool complete = true;
#define VESTREL_MPV_RESOLVE(name)                                                       \
    a.name = reinterpret_cast<decltype(&::mpv_##name)>(library->resolve("mpv_" #name)); \
    complete = complete && a.name;
        VESTREL_MPV_FUNCTIONS(VESTREL_MPV_RESOLVE)
#undef VESTREL_MPV_RESOLVE
        a.loaded = complete;
        if (!complete)
            a.error = QStringLiteral("libmpv lacks functions the player needs");
        return a;
    }();
    return api;
}

// A libmpv error code as text; also when libmpv could not be opened.
const char* errorText(int error) {
    return libmpv().loaded ? libmpv().error_string(error) : "the media engine library could not be loaded";
}

microseconds secondsToMicros(double seconds) {
    return microseconds(static_cast<qint64>(seconds * 1e6 + (seconds >= 0 ? 0.5 : -0.5)));
}

// A header line that cannot smuggle a further header into the request.
bool isSafeHeader(const QPair<QByteArray, QByteArray>& header) {
    const auto clean = [](const QByteArray& text) { return !text.contains('\r') && !text.contains('\n'); };
    return !header.first.isEmpty() && clean(header.first) && clean(header.second);
}

// The option names the running engine knows.
QSet<QByteArray> knownOptions(mpv_handle* mpv) {
    QSet<QByteArray> names;
    mpv_node list;
    if (libmpv().get_property(mpv, "options", MPV_FORMAT_NODE, &list) < 0)
        return names;
    if (list.format == MPV_FORMAT_NODE_ARRAY) {
        for (int i = 0; i < list.u.list->num; ++i) {
            const mpv_node& item = list.u.list->values[i];
            if (item.format == MPV_FORMAT_STRING)
                names.insert(QByteArray(item.u.string));
        }
    }
    libmpv().free_node_contents(&list);
    return names;
}

void wakeUp(void* context) {
    auto* player = static_cast<MpvPlayer*>(context);
    // Runs on one of libmpv's threads: the events are read on the player's own thread.
    QMetaObject::invokeMethod(player, "drainEvents", Qt::QueuedConnection);
}

}  // namespace

struct MpvPlayer::ReplyAwaiter {
    MpvPlayer* player;
    quint64 id;  // 0: the request was not sent
    int sendResult;

    bool await_ready() const { return id == 0 || player->m_results.contains(id); }
    void await_suspend(std::coroutine_handle<> handle) { player->m_waiting.insert(id, handle); }
    int await_resume() { return id == 0 ? sendResult : player->m_results.take(id); }
};

MpvPlayer::MpvPlayer(QObject* parent) : MediaPlayer(parent) { std::setlocale(LC_NUMERIC, "C"); }

void preloadMediaEngine() {
    QThreadPool::globalInstance()->start([] { libmpv(); });
}

bool MpvPlayer::ensureStarted() {
    if (!m_mpv && !m_startTried) {
        m_startTried = true;
        startEngine();
    }
    return m_mpv != nullptr;
}

void MpvPlayer::startEngine() {
    if (!libmpv().loaded) {
        logger().output(QStringLiteral("player error: the media engine could not be loaded: ") + libmpv().error);
        return;
    }
    m_mpv = libmpv().create();
    if (!m_mpv) {
        logger().output(QStringLiteral("player error: the media engine could not be created"));
        return;
    }
    const auto setOption = [this](const char* name, const char* value) {
        if (const int error = libmpv().set_option_string(m_mpv, name, value); error < 0)
            logger().output(QStringLiteral("player error: option ") + QLatin1String(name) + QStringLiteral(": ") +
                            QLatin1String(errorText(error)));
    };
    for (const auto& [name, value] : kStartOptions)
        setOption(name, value);
    for (const auto& [name, value] : extraOptions)
        libmpv().set_option_string(m_mpv, name.constData(), value.constData());
    if (const int error = libmpv().initialize(m_mpv); error < 0) {
        logger().output(QStringLiteral("player error: the media engine did not start: ") +
                        QLatin1String(errorText(error)));
        libmpv().terminate_destroy(m_mpv);
        m_mpv = nullptr;
        return;
    }
    const QSet<QByteArray> known = knownOptions(m_mpv);
    for (const auto& [name, value] : kOptions) {
        if (known.contains(QByteArray(name)))
            setOption(name, value);
    }
    // Warnings too: the HTTP status of a refused stream comes as one.
    libmpv().request_log_messages(m_mpv, "warn");
    libmpv().observe_property(m_mpv, 0, "time-pos", MPV_FORMAT_DOUBLE);
    libmpv().observe_property(m_mpv, 0, "duration", MPV_FORMAT_DOUBLE);
    libmpv().observe_property(m_mpv, 0, "eof-reached", MPV_FORMAT_FLAG);
    libmpv().hook_add(m_mpv, 0, "on_load", 0);
    libmpv().hook_add(m_mpv, 0, "on_unload", 0);
    libmpv().set_wakeup_callback(m_mpv, wakeUp, this);
}

MpvPlayer::~MpvPlayer() { shutdown(); }

void MpvPlayer::shutdown() {
    m_startTried = true;  // an ended player does not start again
    if (!m_mpv)
        return;
    // After this returns no wakeup runs any more; drains already queued find no engine.
    libmpv().set_wakeup_callback(m_mpv, nullptr, nullptr);
    libmpv().terminate_destroy(m_mpv);
    m_mpv = nullptr;
}

bool MpvPlayer::isPlaybackError(const QString& prefix, const QString& text) {
    static const QStringList prefixes{QStringLiteral("file"), QStringLiteral("vd"), QStringLiteral("ad"),
                                      QStringLiteral("cplayer"), QStringLiteral("stream")};
    return prefixes.contains(prefix) || (prefix == QLatin1String("ffmpeg") && text.startsWith(QLatin1String("tcp:")));
}

bool MpvPlayer::isRefusedStream(const QString& prefix, const QString& text) {
    return prefix == QLatin1String("ffmpeg") && text.startsWith(QLatin1String("http: HTTP error"));
}

MpvPlayer::Sent MpvPlayer::sendCommand(const char* name, const char* arg1, const char* arg2) {
    if (!ensureStarted())
        return {MPV_ERROR_UNINITIALIZED, 0};
    const char* args[] = {name, arg1, arg2, nullptr};
    const quint64 id = m_nextReply++;
    return {libmpv().command_async(m_mpv, id, args), id};
}

MpvPlayer::Sent MpvPlayer::sendString(const char* name, const char* value) {
    if (!ensureStarted())
        return {MPV_ERROR_UNINITIALIZED, 0};
    const quint64 id = m_nextReply++;
    const char* text = value;
    return {libmpv().set_property_async(m_mpv, id, name, MPV_FORMAT_STRING, &text), id};
}

MpvPlayer::ReplyAwaiter MpvPlayer::reply(Sent sent) {
    return ReplyAwaiter{this, sent.sendResult < 0 ? 0 : sent.id, sent.sendResult};
}

QCoro::Task<bool> MpvPlayer::open(QString address, HttpHeaders headers, std::optional<milliseconds> start, bool play) {
    m_pending = PendingFile{address, std::move(headers), start};
    m_isOpen = true;
    m_completed = false;
    // Whatever the track before reported; the new one reports its own.
    m_eofReached = false;
    m_toldToPlay = play;
    const QByteArray target = address.toUtf8();
    const Sent stopped = sendCommand("stop");
    const Sent cleared = sendCommand("playlist-clear");
    const Sent unselected = sendCommand("playlist-play-index", "none");
    const Sent paused = sendString("pause", "yes");
    const Sent loaded = sendCommand("loadfile", target.constData(), "append");
    const Sent resumed = play ? sendString("pause", "no") : Sent{0, 0};
    const Sent selected = sendString("playlist-pos", "0");
    co_await reply(stopped);
    co_await reply(cleared);
    co_await reply(unselected);
    co_await reply(paused);
    const int loadResult = co_await reply(loaded);
    co_await reply(resumed);
    const int selectResult = co_await reply(selected);
    if (loadResult < 0)
        logger().output(QStringLiteral("player error: ") + QLatin1String(errorText(loadResult)));
    co_return loadResult >= 0 && selectResult >= 0;
}

QCoro::Task<> MpvPlayer::play() {
    m_toldToPlay = true;
    if (m_completed) {
        // The track stands at its end: from the beginning.
        m_completed = false;
        const Sent rewound = sendCommand("seek", "0", "absolute");
        const Sent selected = sendString("playlist-pos", "0");
        const Sent resumed = sendString("pause", "no");
        co_await reply(rewound);
        co_await reply(selected);
        co_await reply(resumed);
        co_return;
    }
    const Sent resumed = sendString("pause", "no");
    if (standsAtEnd()) {
        // Told to play while the track already stands at its end (paused there, or opened
        // there): libmpv plays nothing more and reports no end, so the track ends now as if
        // it had just played out. Reported once the caller has finished with this request.
        m_completed = true;
        QTimer::singleShot(0, this, [this] {
            if (m_completed && m_toldToPlay && m_isOpen)
                emit completed();
        });
    }
    co_await reply(resumed);
}

bool MpvPlayer::standsAtEnd() const {
    // Paused at the end libmpv leaves "eof-reached" false and the position at (or just
    // past) the duration.
    return m_isOpen && (m_eofReached || (m_duration > microseconds(0) && m_position >= m_duration - kEndTolerance));
}

QCoro::Task<> MpvPlayer::pause() {
    m_toldToPlay = false;
    const Sent paused = sendString("pause", "yes");
    co_await reply(paused);
}

QCoro::Task<> MpvPlayer::stop() {
    m_toldToPlay = false;
    m_completed = false;
    m_pending.reset();
    m_isOpen = false;
    m_eofReached = false;
    setPosition(microseconds(0));
    setDuration(microseconds(0));
    const Sent stopped = sendCommand("stop");
    const Sent cleared = sendCommand("playlist-clear");
    const Sent unselected = sendCommand("playlist-play-index", "none");
    co_await reply(stopped);
    co_await reply(cleared);
    co_await reply(unselected);
}

QCoro::Task<> MpvPlayer::seek(milliseconds position) {
    m_completed = false;
    // A seek leaves the end; libmpv reports it again when the seek lands there.
    m_eofReached = false;
    const QByteArray seconds = QByteArray::number(double(position.count()) / 1000.0, 'f', 4);
    const Sent sought = sendCommand("seek", seconds.constData(), "absolute");
    if (co_await reply(sought) >= 0)
        setPosition(position);
}

QCoro::Task<> MpvPlayer::setVolume(double volume) {
    const QByteArray text = QByteArray::number(volume, 'f', 3);
    const Sent set = sendString("volume", text.constData());
    co_await reply(set);
}

QCoro::Task<bool> MpvPlayer::setAudioFilter(QString filter) {
    const QByteArray text = filter.toUtf8();
    const Sent set = sendString("af", text.constData());
    const int result = co_await reply(set);
    if (result < 0)
        logger().output(QStringLiteral("player error: audio filter rejected: ") + QLatin1String(errorText(result)));
    co_return result >= 0;
}

void MpvPlayer::setPosition(microseconds position) {
    if (position == m_position)
        return;
    m_position = position;
    emit positionChanged(position);
}

void MpvPlayer::setDuration(microseconds duration) {
    if (duration == m_duration)
        return;
    m_duration = duration;
    emit durationChanged(duration);
}

void MpvPlayer::drainEvents() {
    if (!m_mpv)
        return;
    QPointer<MpvPlayer> self(this);
    QList<std::coroutine_handle<>> ready;
    // A listener may end the engine (shutdown) while an event is handled.
    while (self && m_mpv) {
        const mpv_event* event = libmpv().wait_event(m_mpv, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        if (event->event_id == MPV_EVENT_COMMAND_REPLY || event->event_id == MPV_EVENT_SET_PROPERTY_REPLY) {
            m_results.insert(event->reply_userdata, event->error);
            if (const auto waiting = m_waiting.take(event->reply_userdata))
                ready.append(waiting);
            continue;
        }
        handleEvent(*event);
    }
    // Resumed only now: a resumed request may send further requests of its own.
    for (const std::coroutine_handle<> handle : ready) {
        if (!self)
            break;
        handle.resume();
    }
}

void MpvPlayer::handleEvent(const mpv_event& event) {
    switch (event.event_id) {
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto* property = static_cast<const mpv_event_property*>(event.data);
            const QByteArray name(property->name);
            // Reports of a track already stopped may still arrive: after a stop both read 0.
            const bool has = property->format != MPV_FORMAT_NONE && property->data && m_isOpen;
            if (name == "time-pos") {
                setPosition(has ? secondsToMicros(*static_cast<const double*>(property->data)) : microseconds(0));
            } else if (name == "duration") {
                setDuration(has ? secondsToMicros(*static_cast<const double*>(property->data)) : microseconds(0));
            } else if (name == "eof-reached") {
                const bool reached = has && *static_cast<const int*>(property->data) != 0;
                const bool turned = reached && !m_eofReached;
                m_eofReached = reached;
                if (turned && m_toldToPlay && !m_completed) {
                    m_completed = true;
                    emit completed();
                }
            }
            break;
        }
        case MPV_EVENT_LOG_MESSAGE: {
            const auto* message = static_cast<const mpv_event_log_message*>(event.data);
            const QString prefix = QString::fromUtf8(message->prefix);
            const QString text = QString::fromUtf8(message->text).trimmed();
            const bool error = message->log_level <= MPV_LOG_LEVEL_ERROR;
            if ((error && isPlaybackError(prefix, text)) || isRefusedStream(prefix, text)) {
                if (m_failureCause.isEmpty())
                    m_failureCause = text;
                emit errorMessage(text);
            }
            break;
        }
        case MPV_EVENT_START_FILE:
            m_failureCause.clear();
            break;
        case MPV_EVENT_FILE_LOADED:
            emit fileLoaded();
            break;
        case MPV_EVENT_END_FILE: {
            const auto* end = static_cast<const mpv_event_end_file*>(event.data);
            if (end->reason == MPV_END_FILE_REASON_ERROR) {
                QString error = QString::fromUtf8(errorText(end->error));
                if (!m_failureCause.isEmpty())
                    error += QStringLiteral(" (") + m_failureCause + QLatin1Char(')');
                emit openFailed(error);
            }
            break;
        }
        case MPV_EVENT_HOOK: {
            const auto* hook = static_cast<const mpv_event_hook*>(event.data);
            handleHook(QByteArray(hook->name), hook->id);
            break;
        }
        default:
            break;
    }
}

void MpvPlayer::handleHook(const QByteArray& name, quint64 id) {
    if (name == "on_load") {
        // Only the address this player opened gets its headers and start.
        char* opening = libmpv().get_property_string(m_mpv, "stream-open-filename");
        const QString address = opening ? QString::fromUtf8(opening) : QString();
        libmpv().free(opening);
        if (m_pending && m_pending->address == address) {
            QList<QByteArray> lines;
            for (const auto& header : m_pending->headers) {
                if (isSafeHeader(header))
                    lines.append(header.first + ": " + header.second);
            }
            QList<mpv_node> items(lines.size());
            for (qsizetype i = 0; i < lines.size(); ++i) {
                items[i].format = MPV_FORMAT_STRING;
                items[i].u.string = lines[i].data();
            }
            mpv_node_list list{int(items.size()), items.data(), nullptr};
            mpv_node node;
            node.format = MPV_FORMAT_NODE_ARRAY;
            node.u.list = &list;
            libmpv().set_property(m_mpv, "http-header-fields", MPV_FORMAT_NODE, &node);
            if (m_pending->start) {
                const QByteArray seconds = QByteArray::number(double(m_pending->start->count()) / 1000.0, 'f', 3);
                libmpv().set_property_string(m_mpv, "start", seconds.constData());
            }
        }
    } else if (name == "on_unload") {
        libmpv().set_property_string(m_mpv, "http-header-fields", "");
        libmpv().set_property_string(m_mpv, "start", "none");
    }
    libmpv().hook_continue(m_mpv, id);
}

}  // namespace vestrel
