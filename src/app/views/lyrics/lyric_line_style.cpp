/*
 * Turns window size, alignment and word timing into the numbers a lyric line is drawn from. The
 * functions keep no state between calls. For the fill, lyricTokenEnd picks the moment a word ends
 * and lyricTokenProgress turns it into a fraction; the row layout is independent of both.
 */
#include "lyric_line_style.h"

#include <QFontMetricsF>
#include <QQuickItem>

#include <algorithm>
#include <chrono>

namespace vestrel {

LyricLineMetrics lyricLineMetrics(double windowWidth, double windowHeight, bool large, double fontSizeOffset) {
    // The tighter direction decides: 1450 x 900 gives min(15, 10) = 10, hence a large font of 34
    // at offset 0 and translations of 26. One dimension at or below its base size is enough to
    // make the term 0.
    const double windowTerm = std::max(0.0, std::min((windowHeight - 700) * 0.075, (windowWidth - 1050) * 0.025));
    LyricLineMetrics m;
    m.fontSize = fontSizeOffset + 16 + (large ? 8 : 0) + windowTerm;
    m.translationFontSize = m.fontSize - (large ? 8 : 4);
    if (large) {
        m.paddingLeft = 25;
        m.paddingRight = 30;
        // Unlike the font size, this has no floor at 700: a height of 500 gives 10.
        m.paddingVertical = (windowHeight - 700) * 0.025 + 15;
    } else {
        m.paddingLeft = m.paddingRight = 15;
        m.paddingVertical = 5;
    }
    return m;
}

LyricLineAlignment lyricLineAlignment(LyricAlign align, bool large) {
    switch (align) {
        case LyricAlign::left:
            return {LyricSide::start, Qt::AlignLeft, QQuickItem::Left};
        case LyricAlign::right:
            return {LyricSide::end, Qt::AlignRight, QQuickItem::Right};
        case LyricAlign::center:
            break;
    }
    if (large)
        return {LyricSide::start, Qt::AlignLeft, QQuickItem::Left};
    return {LyricSide::centre, Qt::AlignHCenter, QQuickItem::Center};
}

std::optional<LyricDuration> lyricTokenEnd(const std::vector<LyricLine>& lines, int lineIndex, int tokenIndex) {
    if (lineIndex < 0 || lineIndex >= int(lines.size()))
        return std::nullopt;
    const LyricLine& line = lines[size_t(lineIndex)];
    if (tokenIndex >= 0 && tokenIndex < int(line.tokens.size()) && line.tokens[size_t(tokenIndex)].end)
        return line.tokens[size_t(tokenIndex)].end;
    if (line.end)
        return line.end;
    if (lineIndex + 1 < int(lines.size()))
        return lines[size_t(lineIndex) + 1].start;
    return std::nullopt;
}

double lyricTokenProgress(LyricDuration start, std::optional<LyricDuration> end, LyricDuration position) {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    if (position <= start)
        return 0;
    if (!end || position >= *end)
        return 1;
    const auto done = duration_cast<milliseconds>(position - start).count();
    const auto whole = duration_cast<milliseconds>(*end - start).count();
    // A word shorter than a millisecond can be cut to a length of 0, which must not become the
    // divisor. From 1000 to 1500 ms, position 1250 gives 250 / 500 = 0.5.
    if (whole <= 0)
        return 1;
    return std::clamp(double(done) / double(whole), 0.0, 1.0);
}

LyricTokenLayout layoutLyricTokens(const std::vector<QString>& texts, const QFont& font, double maxWidth,
                                   int textAlignment) {
    const QFontMetricsF metrics(font);
    LyricTokenLayout layout;
    layout.rowHeight = metrics.height();
    layout.boxes.resize(texts.size());

    // Rows as [first, last) with their width without trailing spaces.
    size_t rowStart = 0;
    double x = 0;
    double y = 0;
    // The shift depends on the finished row's used width: with 200 available and 150 used, centred
    // words move by 25 and right-aligned ones by 50.
    auto closeRow = [&](size_t end) {
        if (end == rowStart)
            return;
        double used = 0;
        for (size_t i = rowStart; i < end; ++i) {
            const QString trimmed = i + 1 == end ? texts[i].trimmed() : texts[i];
            const double width = i + 1 == end ? metrics.horizontalAdvance(trimmed) : layout.boxes[i].width;
            used = layout.boxes[i].x + width;
        }
        double shift = 0;
        if (maxWidth > 0 && used < maxWidth) {
            if (textAlignment & Qt::AlignRight)
                shift = maxWidth - used;
            else if (textAlignment & Qt::AlignHCenter)
                shift = (maxWidth - used) / 2;
        }
        for (size_t i = rowStart; i < end; ++i) {
            layout.boxes[i].x += shift;
            layout.boxes[i].y = y;
        }
        layout.width = std::max(layout.width, used);
        y += layout.rowHeight;
        rowStart = end;
    };
    for (size_t i = 0; i < texts.size(); ++i) {
        const double width = metrics.horizontalAdvance(texts[i]);
        const double inkWidth = metrics.horizontalAdvance(texts[i].trimmed());
        // Surrounding spaces are left out, so a trailing space alone does not push a word down; i
        // > rowStart keeps a row's first word in place however wide it is.
        if (i > rowStart && maxWidth > 0 && x + inkWidth > maxWidth) {
            closeRow(i);
            x = 0;
        }
        layout.boxes[i].x = x;
        layout.boxes[i].width = width;
        x += width;
    }
    // No break follows the last row, so it is closed here; without texts this does nothing and the
    // height stays 0.
    closeRow(texts.size());
    layout.height = y;
    return layout;
}

}  // namespace vestrel
