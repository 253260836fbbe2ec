/*
 * Works out when each lyric line ends and answers which lines are active, or current, at a
 * position. finalizeLineEnds has to run after the lines are built; it also fills endReach, the
 * running maximum of the ends, which lets the ParsedLyrics lookup stop early. The lookups use
 * binary search on the starts, so they need lines in ascending order.
 */
#include "lyrics/lyric_model.h"

#include <algorithm>

namespace vestrel {

QString lyricAlignToString(LyricAlign align) {
    switch (align) {
        case LyricAlign::left:
            return QStringLiteral("LyricAlign.left");
        case LyricAlign::right:
            return QStringLiteral("LyricAlign.right");
        case LyricAlign::center:
            break;
    }
    return QStringLiteral("LyricAlign.center");
}

void addPlaceholderLine(ParsedLyrics& lyrics, const QString& message) {
    LyricLine line;
    line.text = message;
    lyrics.lines.push_back(std::move(line));
}

namespace {

// For each line, the index of the first later line with a greater start, or -1. Linear for
// lines in ascending order (as the parsers build them); other orders fall back to a scan.
std::vector<int> nextLaterStarts(const std::vector<LyricLine>& lines) {
    const int count = int(lines.size());
    std::vector<int> next(count, -1);
    // Goes backwards so that next[i + 1] is ready when a tie copies it: starts 10, 10, 20 give 2,
    // 2, -1.
    for (int i = count - 2; i >= 0; --i) {
        const LyricDuration start = lines[i].start;
        const LyricDuration following = lines[i + 1].start;
        if (following > start) {
            next[i] = i + 1;
        } else if (following == start) {
            next[i] = next[i + 1];
        } else {
            for (int j = i + 1; j < count; ++j) {
                if (lines[j].start > start) {
                    next[i] = j;
                    break;
                }
            }
        }
    }
    return next;
}

}  // namespace

void finalizeLineEnds(ParsedLyrics& lyrics, std::optional<LyricDuration> trackDuration) {
    auto& lines = lyrics.lines;
    const std::vector<int> next = nextLaterStarts(lines);
    for (size_t i = 0; i < lines.size(); ++i) {
        LyricLine& line = lines[i];
        std::optional<LyricDuration> end = line.end;
        if (!end && !line.tokens.empty())
            end = line.tokens.back().end;
        std::optional<LyricDuration> nextStart;
        if (next[i] >= 0)
            nextStart = lines[next[i]].start;
        // An end only moves later here: with the next start at 15 s, an end of 12 s becomes 15 s,
        // while 18 s stays and the two lines overlap.
        if (nextStart && (!end || *end < *nextStart))
            end = nextStart;
        // Only a line with no later start can pass this test. Starting at 200 s without an end, it
        // takes a track duration of 240 s but stays open when that is 180 s or unknown.
        if (!end || *end <= line.start) {
            const std::optional<LyricDuration> candidate = nextStart ? nextStart : trackDuration;
            end = candidate && *candidate > line.start ? candidate : std::nullopt;
        }
        line.end = end;
    }

    lyrics.endReach.resize(lines.size());
    LyricDuration reach = LyricDuration::min();
    for (size_t i = 0; i < lines.size(); ++i) {
        // An open end counts as the maximum, so the backward lookup cannot stop before it has
        // reached that line.
        reach = std::max(reach, lines[i].end.value_or(LyricDuration::max()));
        lyrics.endReach[i] = reach;
    }
}

namespace {

bool isActive(const LyricLine& line, LyricDuration position) {
    // The end itself is excluded, so a line ending at 15 s and one starting at 15 s are not both
    // active.
    return line.start <= position && (!line.end || position < *line.end);
}

// The number of lines whose start is not after `position`.
int countStartedLines(const std::vector<LyricLine>& lines, LyricDuration position) {
    const auto it = std::upper_bound(lines.begin(), lines.end(), position,
                                     [](LyricDuration p, const LyricLine& line) { return p < line.start; });
    return int(it - lines.begin());
}

}  // namespace

QList<int> activeLyricIndices(const std::vector<LyricLine>& lines, LyricDuration position) {
    QList<int> result;
    const int started = countStartedLines(lines, position);
    for (int i = 0; i < started; ++i) {
        if (isActive(lines[i], position))
            result.append(i);
    }
    return result;
}

QList<int> activeLyricIndices(const ParsedLyrics& lyrics, LyricDuration position) {
    const auto& lines = lyrics.lines;
    // Lyrics whose reach was not filled for these lines take the full scan instead.
    if (lyrics.endReach.size() != lines.size())
        return activeLyricIndices(lines, position);
    QList<int> result;
    for (int i = countStartedLines(lines, position) - 1; i >= 0; --i) {
        if (lyrics.endReach[i] <= position)
            break;  // no line up to here lasts beyond the position
        if (isActive(lines[i], position))
            result.prepend(i);
    }
    return result;
}

int lyricLineIndexAt(const std::vector<LyricLine>& lines, LyricDuration position) {
    if (lines.empty())
        return -1;
    if (position >= lines.back().start)
        return int(lines.size()) - 1;
    const int started = countStartedLines(lines, position);
    if (started == 0)
        return -1;
    // Steps back to the first line of a tie: starts 0, 10, 10, 30 at position 12 give started 3,
    // start 10 and index 1.
    const LyricDuration start = lines[started - 1].start;
    const auto first = std::lower_bound(lines.begin(), lines.begin() + started, start,
                                        [](const LyricLine& line, LyricDuration s) { return line.start < s; });
    return int(first - lines.begin());
}

}  // namespace vestrel
