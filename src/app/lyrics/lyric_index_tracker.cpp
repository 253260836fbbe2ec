/*
 * Turns a playback position into the active line indices and one current line index, each
 * published through its notifier. The joined key of the last active set is kept between calls and
 * tells whether that set has changed. Call reset when the song changes, or the old state would be
 * compared with the new lyrics.
 */
#include "lyrics/lyric_index_tracker.h"

#include <QStringList>

namespace vestrel {

namespace {

QString activeKey(const QList<int>& indices) {
    if (indices.isEmpty())
        return QStringLiteral("-1");
    QStringList parts;
    parts.reserve(indices.size());
    for (const int i : indices)
        parts.append(QString::number(i));
    return parts.join(u',');
}

}  // namespace

bool LyricIndexTracker::updateCurrentLyricIndex(const ParsedLyrics* lyrics, std::chrono::milliseconds lyricsTimeOffset,
                                                LyricDuration position) {
    if (!lyrics || position < LyricDuration::zero())
        return false;
    const LyricDuration p = position + lyricsTimeOffset;
    const auto& lines = lyrics->lines;

    const QList<int> active = activeLyricIndices(*lyrics, p);
    // Set before the early returns below, so a call that returns false has still refreshed the
    // active lines.
    lyricsActiveIndicesNotifier.setValue(active);
    const QString key = activeKey(active);
    const bool keyChanged = key != m_activeLinesKey;
    m_activeLinesKey = key;

    const int a = currentLyricsIndexNotifier.value();
    const int count = int(lines.size());
    // The search is skipped only while the active set is unchanged. Exactly at the next start,
    // that line of finalised lyrics becomes active, the key differs and the search runs.
    if (a >= 0 && a + 1 < count && lines[a].start <= p && p <= lines[a + 1].start && !keyChanged)
        return false;

    const int b = lyricLineIndexAt(lines, p);
    if (b == a)
        return false;
    currentLyricsIndexNotifier.setValue(b);
    return true;
}

bool LyricIndexTracker::updateCurrentLyricIndex(const Song* currentSong, bool isTrackLoading, LyricDuration position) {
    if (!currentSong || isTrackLoading)
        return false;
    return updateCurrentLyricIndex(currentSong->parsedLyrics.get(),
                                   std::chrono::milliseconds(currentSong->lyricsTimeOffset), position);
}

void LyricIndexTracker::reset() {
    currentLyricsIndexNotifier.setValue(-1);
    lyricsActiveIndicesNotifier.setValue({});
    m_activeLinesKey = QStringLiteral("-1");
}

}  // namespace vestrel
