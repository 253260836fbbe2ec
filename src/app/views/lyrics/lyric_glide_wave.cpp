/*
 * Keeps a capped history of glide offsets and tells, for a list item, how far an earlier position
 * of the list differs from its latest one; begin and end clear it when the active state changes.
 */
#include "lyric_glide_wave.h"

#include <algorithm>

namespace vestrel {

void LyricGlideWave::begin() {
    if (m_active)
        return;
    m_active = true;
    m_samples.clear();
    ++m_revision;
    emit changed();
}

void LyricGlideWave::end() {
    if (!m_active)
        return;
    m_active = false;
    m_samples.clear();
    ++m_revision;
    emit changed();
}

void LyricGlideWave::sample(double timeMs, int firstVisible, double offset) {
    m_firstVisibleIndex = firstVisible;
    m_samples.push_back({timeMs, offset});
    while (int(m_samples.size()) > kMaxSamples)
        m_samples.pop_front();
    ++m_revision;
    emit changed();
}

double LyricGlideWave::lagFor(int itemIndex) const {
    if (!m_active || m_samples.empty())
        return 0;
    const double lag =
        std::clamp(double(itemIndex - m_firstVisibleIndex) * double(kLagPerLine.count()), 0.0, double(kMaxLag.count()));
    const Sample& latest = m_samples.back();
    // Three items below the first visible one the lag is 120 ms, so with the latest sample at 1000
    // the loop settles on the last one at or before 880. A history that is still too short yields
    // its oldest sample.
    const double t = latest.time - lag;
    double result = m_samples.front().offset;
    for (const Sample& s : m_samples) {
        if (s.time > t)
            break;
        result = s.offset;
    }
    return result - latest.offset;
}

}  // namespace vestrel
