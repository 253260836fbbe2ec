#pragma once
// The parsed lyrics of a song: lines with their word timing, translations, singer and
// alignment, built once by the LRC or TTML parser and read-only afterwards.

#include <QList>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

namespace vestrel {

// Lyric times have microsecond resolution (LRC times are whole milliseconds).
using LyricDuration = std::chrono::microseconds;

enum class LyricAlign { left, right, center };

// "LyricAlign." followed by the member name.
QString lyricAlignToString(LyricAlign align);

struct LyricToken {
    LyricDuration start{0};
    QString text;
    std::optional<LyricDuration> end;
};

struct LyricLine {
    LyricDuration start{0};
    // The line as shown; for LRC the token texts joined without separator.
    QString text;
    // A line-timed line has one token, a word-timed line several, a placeholder none.
    std::vector<LyricToken> tokens;
    // Texts of later lines that start at the same time as this one.
    QStringList translations;
    // The singer reference of a TTML line; none for LRC.
    std::optional<QString> agent;
    std::optional<LyricDuration> end;
    LyricAlign align = LyricAlign::center;
};

struct ParsedLyrics {
    // True once some line carries more than one timed token.
    bool wordTimed = false;
    // Ascending by start; never empty after parsing (a placeholder line stands in).
    std::vector<LyricLine> lines;

    // For each line, the latest end among it and every line before it (LyricDuration::max()
    // for an open end). Filled by finalizeLineEnds; lets the active-line lookup stop early.
    std::vector<LyricDuration> endReach;
};

// Appends the line shown when there is nothing to show: start 0, the message, no tokens.
void addPlaceholderLine(ParsedLyrics& lyrics, const QString& message);

// Sets every line's end: its own or its last token's end, at least until the next
// later-starting line begins, else the track duration when that lies after its start.
void finalizeLineEnds(ParsedLyrics& lyrics, std::optional<LyricDuration> trackDuration);

// The indices, ascending, of the lines active at `position`: start <= position and
// (no end or position < end). Lines must be in ascending start order.
QList<int> activeLyricIndices(const std::vector<LyricLine>& lines, LyricDuration position);
// The same, using the end reach of finalised lyrics to avoid looking at old lines.
QList<int> activeLyricIndices(const ParsedLyrics& lyrics, LyricDuration position);

// The first of the lines with the greatest start not after `position`, or -1 when
// `position` lies before the first line. Binary search over the ascending starts.
int lyricLineIndexAt(const std::vector<LyricLine>& lines, LyricDuration position);

}  // namespace vestrel
