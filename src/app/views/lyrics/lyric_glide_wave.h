#pragma once
// The ripple of a gliding lyric list: a short history of how far the glide had moved the
// list, from which each line below the first visible one is drawn where the list stood a
// little earlier (40 ms more per line, at most 600 ms), so the text follows like a wave.

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include <chrono>
#include <deque>

namespace vestrel {

class LyricGlideWave : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A lyric list owns its wave")
    Q_PROPERTY(bool active READ active NOTIFY changed)
    // Changes with every notification, so bindings of the lines recompute their lag.
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    using milliseconds = std::chrono::milliseconds;
    struct Sample {
        double time = 0;  // milliseconds of the list's frame ticker
        double offset = 0;
    };

    static constexpr int kMaxSamples = 110;
    static constexpr milliseconds kLagPerLine{40};
    static constexpr milliseconds kMaxLag{600};

    using QObject::QObject;

    bool active() const { return m_active; }
    int revision() const { return m_revision; }
    int firstVisibleIndex() const { return m_firstVisibleIndex; }
    const std::deque<Sample>& samples() const { return m_samples; }

    void begin();
    void end();
    // One frame of an active wave: `offset` is the glide offset before that frame's step.
    void sample(double timeMs, int firstVisible, double offset);
    // The vertical shift, in pixels, of list item `itemIndex` (line index + 1).
    Q_INVOKABLE double lagFor(int itemIndex) const;

signals:
    void changed();

private:
    std::deque<Sample> m_samples;
    bool m_active = false;
    int m_firstVisibleIndex = 0;
    int m_revision = 0;
};

}  // namespace vestrel
