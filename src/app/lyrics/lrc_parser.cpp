/*
 * Turns LRC text into lyric lines with tokens and translations. applyLrcParsing keeps the lines
 * that begin with a time tag, cuts each into pairs of tag and text, sorts them by head time and
 * builds the output in that order. A token ends at the tag after it, in its own line or the next
 * one, so the sort must come before the building. Matches are views into the input strings, which
 * must stay alive until the token texts are copied.
 */
#include "lyrics/lrc_parser.h"

#include <algorithm>

namespace vestrel {

namespace {

// QChar::isDigit would also accept digits of other scripts, and subtracting u'0' from those in
// twoDigits would give nonsense numbers.
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

int twoDigits(QStringView text, qsizetype pos) {
    return (text[pos].unicode() - u'0') * 10 + (text[pos + 1].unicode() - u'0');
}

}  // namespace

std::optional<LrcTimeTag> matchLrcTimeTag(QStringView text, qsizetype pos) {
    // Shortest tag: "[00:00.0]" (9 characters).
    if (pos < 0 || text.size() - pos < 9)
        return std::nullopt;
    const QChar open = text[pos];
    if (open != u'[' && open != u'<')
        return std::nullopt;
    if (!isAsciiDigit(text[pos + 1]) || !isAsciiDigit(text[pos + 2]) || text[pos + 3] != u':' ||
        !isAsciiDigit(text[pos + 4]) || !isAsciiDigit(text[pos + 5]))
        return std::nullopt;
    if (text[pos + 6] != u'.' && text[pos + 6] != u':')
        return std::nullopt;
    // The scan stops after three digits, so a fourth one fails the closing-bracket test and
    // "[00:01.2345]" is no tag.
    qsizetype i = pos + 7;
    while (i < text.size() && i < pos + 10 && isAsciiDigit(text[i]))
        ++i;
    if (i == pos + 7 || i >= text.size() || (text[i] != u']' && text[i] != u'>'))
        return std::nullopt;
    LrcTimeTag tag;
    tag.minutes = twoDigits(text, pos + 1);
    tag.seconds = twoDigits(text, pos + 4);
    tag.fraction = text.mid(pos + 7, i - (pos + 7));
    tag.length = i + 1 - pos;
    return tag;
}

LyricDuration parseTime(const LrcTimeTag& tag) {
    int millis = 0;
    for (qsizetype k = 0; k < 3; ++k)
        millis = millis * 10 + (k < tag.fraction.size() ? tag.fraction[k].unicode() - u'0' : 0);
    return std::chrono::minutes(tag.minutes) + std::chrono::seconds(tag.seconds) + std::chrono::milliseconds(millis);
}

QStringList splitLyricLines(const QString& text) {
    QStringList lines;
    qsizetype from = 0;
    for (;;) {
        const qsizetype lf = text.indexOf(u'\n', from);
        if (lf < 0) {
            lines.append(text.mid(from));
            return lines;
        }
        // "a\r\nb" has lf 2, end 1 and continues from 3. The test lf > from keeps an empty line
        // from looking back past its own start.
        const qsizetype end = (lf > from && text[lf - 1] == u'\r') ? lf - 1 : lf;
        lines.append(text.mid(from, end - from));
        from = lf + 1;
    }
}

namespace {

struct TokenMatch {
    LyricDuration time;
    QStringView text;
};

// Every token match of a line, from its start: a time tag and the text after it up to the
// next "[" or "<". Text that stands before a tag, or after a "[" or "<" that opens no tag,
// belongs to no match.
std::vector<TokenMatch> tokenMatches(QStringView line) {
    std::vector<TokenMatch> matches;
    qsizetype pos = 0;
    while (pos < line.size()) {
        const auto tag = matchLrcTimeTag(line, pos);
        if (!tag) {
            ++pos;
            continue;
        }
        const qsizetype textStart = pos + tag->length;
        qsizetype textEnd = textStart;
        while (textEnd < line.size() && line[textEnd] != u'[' && line[textEnd] != u'<')
            ++textEnd;
        matches.push_back({parseTime(*tag), line.mid(textStart, textEnd - textStart)});
        // Resuming at the stop character lets it be tried as a tag, and one that opens none is
        // stepped over: "[00:01.00]a[b]<00:02.00>c" gives "a" at 1 s and "c" at 2 s.
        pos = textEnd;
    }
    return matches;
}

struct HeadLine {
    LyricDuration head;
    std::vector<TokenMatch> matches;
    bool wordTimed;
};

bool isBlank(QStringView text) { return text.trimmed().isEmpty(); }

}  // namespace

void applyLrcParsing(ParsedLyrics& lyrics, const QStringList& lines, const QString& noLyricsText,
                     const QString& failureText, std::optional<LyricDuration> trackDuration) {
    const bool anyNonEmpty = std::any_of(lines.begin(), lines.end(), [](const QString& l) { return !l.isEmpty(); });
    if (!anyNonEmpty) {
        addPlaceholderLine(lyrics, noLyricsText);
        return;
    }

    // Lines with a head tag, with their matches; the head tag is the first match.
    std::vector<HeadLine> timed;
    for (const QString& line : lines) {
        // This test also guarantees that matches.front() below exists.
        if (line.isEmpty() || !matchLrcTimeTag(line, 0))
            continue;
        std::vector<TokenMatch> matches = tokenMatches(line);
        const auto withText =
            std::count_if(matches.begin(), matches.end(), [](const TokenMatch& m) { return !m.text.isEmpty(); });
        const LyricDuration head = matches.front().time;
        timed.push_back({head, std::move(matches), withText > 1});
    }
    // By head time; on a tie a word-timed line comes first, then input order.
    std::stable_sort(timed.begin(), timed.end(), [](const HeadLine& a, const HeadLine& b) {
        // The first line of a tie becomes the shown line and the rest its translations, whose
        // tokens are dropped, so this order keeps the word timing.
        if (a.head != b.head)
            return a.head < b.head;
        return a.wordTimed && !b.wordTimed;
    });

    auto& out = lyrics.lines;
    for (const HeadLine& line : timed) {
        LyricLine* previous = out.empty() ? nullptr : &out.back();
        const bool sameStart = previous && previous->start == line.head;
        // Runs before the blank check below, so a bare "[00:15.00]" still closes the open last
        // token of the line before it at 15 s. A line with the same start is left out, since the
        // token could then end where it began.
        if (previous && !sameStart && !previous->tokens.empty() && !previous->tokens.back().end)
            previous->tokens.back().end = line.head;

        std::vector<LyricToken> tokens;
        QString text;
        for (const TokenMatch& match : line.matches) {
            // A match without text adds no token but still ends the one before it, as a closing
            // tag at the end of a line does.
            if (!tokens.empty())
                tokens.back().end = match.time;
            if (!match.text.isEmpty()) {
                tokens.push_back({match.time, match.text.toString(), std::nullopt});
                text += match.text;
            }
        }
        if (tokens.empty() || (tokens.size() == 1 && isBlank(tokens.front().text)))
            continue;
        if (tokens.size() > 1)
            lyrics.wordTimed = true;

        if (sameStart) {
            previous->translations.append(text);
        } else {
            LyricLine added;
            added.start = line.head;
            added.text = std::move(text);
            added.tokens = std::move(tokens);
            out.push_back(std::move(added));
        }
    }

    if (!out.empty()) {
        // Lines enter `out` only with at least one token, so back() is valid as long as `lyrics`
        // came in empty.
        LyricToken& last = out.back().tokens.back();
        if (!last.end)
            last.end = trackDuration;
    } else {
        addPlaceholderLine(lyrics, failureText);
    }
    finalizeLineEnds(lyrics, trackDuration);
}

}  // namespace vestrel
