#pragma once
// How one lyric line is measured and laid out: font sizes and padding from the window size
// and the user's font offset, the side a line is drawn on, where each timed word sits, and
// how far the karaoke fill of a word has advanced at a playback position.

#include "lyrics/lyric_model.h"

#include <QFont>
#include <QString>

#include <optional>
#include <vector>

namespace vestrel {

struct LyricLineMetrics {
    double fontSize = 0;
    double translationFontSize = 0;
    double paddingLeft = 0;
    double paddingRight = 0;
    double paddingVertical = 0;
};

// Sizes for a window of `windowWidth` x `windowHeight` logical pixels. Windows larger than
// 1050 x 700 grow the text; smaller ones never shrink it.
LyricLineMetrics lyricLineMetrics(double windowWidth, double windowHeight, bool large, double fontSizeOffset);

// Which edge a line's text hugs and which point it scales around.
enum class LyricSide { start, end, centre };
struct LyricLineAlignment {
    LyricSide side = LyricSide::centre;
    // Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter.
    int textAlignment = 0;
    // QQuickItem::TransformOrigin: Left, Right or Center.
    int scaleOrigin = 0;
};
// Lines of a singer keep their side; other lines are centred, but drawn from the left in
// the large layout.
LyricLineAlignment lyricLineAlignment(LyricAlign align, bool large);

// The end the karaoke fill of token `tokenIndex` of `lines[lineIndex]` runs to: its own end,
// else its line's end, else the next line's start; none only when all three are missing.
std::optional<LyricDuration> lyricTokenEnd(const std::vector<LyricLine>& lines, int lineIndex, int tokenIndex);

// The sung fraction 0..1 of a token at `position` (already shifted by the song's lyric
// offset). Differences are cut to whole milliseconds before dividing. A token that has
// started but has no end at all counts as sung.
double lyricTokenProgress(LyricDuration start, std::optional<LyricDuration> end, LyricDuration position);

// One word box of a laid-out karaoke line, in pixels from the line's top left.
struct LyricTokenBox {
    double x = 0;
    double y = 0;
    double width = 0;
};
struct LyricTokenLayout {
    std::vector<LyricTokenBox> boxes;
    double width = 0;  // the widest row
    double height = 0;
    double rowHeight = 0;
};
// Places the token texts in rows no wider than `maxWidth` (a token never breaks; one wider
// than a row gets a row of its own), each row aligned by `textAlignment`; spaces at a row's
// end do not count for its alignment.
LyricTokenLayout layoutLyricTokens(const std::vector<QString>& texts, const QFont& font, double maxWidth,
                                   int textAlignment);

}  // namespace vestrel
