#pragma once
// What the frames of a window benchmark are made of. With QSG_RENDER_TIMING=1 in the
// environment, Qt Quick's render loop logs every frame's parts ("polish=3, sync=1,
// render=20, swap=2" in milliseconds, on the GUI thread or the render thread); a
// RenderTiming collects those logged while it exists and reports each part's median and
// 95th percentile as counters of the benchmark ("sync_p50_ms", "render_p95_ms", ...).
// Without the variable it collects nothing and reports nothing.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QMessageLogContext>
#include <QRegularExpression>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vestrel::bench {

class RenderTiming {
public:
    RenderTiming() {
        if (!qEnvironmentVariableIsSet("QSG_RENDER_TIMING"))
            return;
        s_current = this;
        m_previous = qInstallMessageHandler(&RenderTiming::handle);
    }
    ~RenderTiming() {
        if (s_current != this)
            return;
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    RenderTiming(const RenderTiming&) = delete;
    RenderTiming& operator=(const RenderTiming&) = delete;

    // Frames logged from now on are counted; the ones before (the window's first frames)
    // are forgotten.
    void restart() {
        std::lock_guard lock(m_mutex);
        m_parts.clear();
    }

    void report(benchmark::State& state) {
        std::lock_guard lock(m_mutex);
        for (auto& [name, values] : m_parts) {
            std::sort(values.begin(), values.end());
            auto at = [&](double q) { return values[std::min(values.size() - 1, size_t(q * double(values.size())))]; };
            state.counters[name + "_p50_ms"] = at(0.5);
            state.counters[name + "_p95_ms"] = at(0.95);
        }
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        RenderTiming* self = s_current;
        if (self && context.category && QByteArrayView(context.category) == "qt.scenegraph.time.renderloop") {
            static const QRegularExpression part(QStringLiteral("\\b(polish|sync|render|swap|animations)=(\\d+)"));
            // The threaded render loop logs from its render thread.
            std::lock_guard lock(self->m_mutex);
            for (auto it = part.globalMatch(message); it.hasNext();) {
                const auto match = it.next();
                self->m_parts[match.captured(1).toStdString()].push_back(match.captured(2).toDouble());
            }
            return;
        }
        if (self && self->m_previous)
            self->m_previous(type, context, message);
    }

    static inline RenderTiming* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    std::mutex m_mutex;
    std::map<std::string, std::vector<double>> m_parts;
};

}  // namespace vestrel::bench
