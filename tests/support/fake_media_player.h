#pragma once
// A media player for tests of the playback engine's rules: it records what it was told,
// answers at once and reports the position, duration and events the test sets.

#include "gate.h"

#include "playback/media_player.h"

#include <QStringList>

namespace vestrel::test {

class FakeMediaPlayer : public MediaPlayer {
public:
    struct Opened {
        QString address;
        HttpHeaders headers;
        std::optional<std::chrono::milliseconds> start;
        bool play;
    };

    QList<Opened> opened;
    // "play", "pause", "stop", "seek 500", "volume 56.8", "af <text>", "shutdown", in order.
    QStringList calls;
    bool openAnswer = true;
    // When set, an open holds until the test opens the gate (a slow file or server).
    Gate* openGate = nullptr;
    bool filterAnswer = true;
    bool playing = false;

    // Sets the times and reports a changed position.
    void setTimes(std::chrono::microseconds position, std::chrono::microseconds duration) {
        m_duration = duration;
        m_position = position;
        emit positionChanged(position);
    }

    QCoro::Task<bool> open(QString address, HttpHeaders headers, std::optional<std::chrono::milliseconds> start,
                           bool play) override {
        opened.append({address, headers, start, play});
        if (openGate)
            co_await openGate->wait();
        playing = play;
        m_position = start.value_or(std::chrono::milliseconds(0));
        co_return openAnswer;
    }
    QCoro::Task<> play() override {
        calls.append(QStringLiteral("play"));
        playing = true;
        co_return;
    }
    QCoro::Task<> pause() override {
        calls.append(QStringLiteral("pause"));
        playing = false;
        co_return;
    }
    QCoro::Task<> stop() override {
        calls.append(QStringLiteral("stop"));
        playing = false;
        m_position = m_duration = std::chrono::microseconds(0);
        co_return;
    }
    QCoro::Task<> seek(std::chrono::milliseconds position) override {
        calls.append(QStringLiteral("seek ") + QString::number(position.count()));
        m_position = position;
        co_return;
    }
    QCoro::Task<> setVolume(double volume) override {
        calls.append(QStringLiteral("volume ") + QString::number(volume, 'f', 1));
        co_return;
    }
    QCoro::Task<bool> setAudioFilter(QString filter) override {
        calls.append(QStringLiteral("af ") + filter);
        co_return filterAnswer;
    }

    void shutdown() override { calls.append(QStringLiteral("shutdown")); }

    std::chrono::microseconds position() const override { return m_position; }
    std::chrono::microseconds duration() const override { return m_duration; }

private:
    std::chrono::microseconds m_position{0};
    std::chrono::microseconds m_duration{0};
};

}  // namespace vestrel::test
