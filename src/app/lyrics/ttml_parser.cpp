/*
 * Turns a TTML text into the lines and word tokens of a ParsedLyrics. applyTtmlParsing drives the
 * work: it builds an XmlTree, gathers the agents, reads the "p" elements into records, sorts those
 * by begin time and walks them in order, adding lines or attaching translations to the line
 * before. Missing token ends are filled in during that walk from whatever comes next, so the sort
 * has to come first. Sides for the voices are given out at the end, since they depend on which
 * singers appear in the finished lines.
 */
#include "lyrics/ttml_parser.h"

#include <QRegularExpression>

#include <algorithm>

namespace vestrel {

QString ttmlLocalName(const QString& name) {
    const qsizetype colon = name.indexOf(u':');
    return colon > 0 ? name.mid(colon + 1) : name;
}

namespace {

// Leading whitespace and byte-order marks.
QString dropLeadingWhitespace(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i].isSpace() || text[i] == QChar(0xFEFF)))
        ++i;
    return text.mid(i);
}

}  // namespace

bool looksLikeTtml(const QString& text) {
    QString rest = dropLeadingWhitespace(text);
    if (rest.startsWith(QLatin1String("<?xml"))) {
        // Without a closing "?>" there is no telling where the root element would start, so the
        // text counts as not TTML.
        const qsizetype close = rest.indexOf(QLatin1String("?>"));
        if (close < 0)
            return false;
        rest = dropLeadingWhitespace(rest.mid(close + 2));
    }
    // The name must be followed by whitespace or ">", so "<tt>" and "<tt:tt " match while "<ttml>"
    // does not.
    static const QRegularExpression ttStart(QStringLiteral("^<\\s*(?:[\\w.-]+:)?tt[\\s>]"));
    return rest.startsWith(u'<') && ttStart.match(rest).hasMatch();
}

namespace {

// Lyric times beyond this are nonsense and would overflow the microsecond count.
constexpr qint64 kMaxTimeMicros = 1'000'000'000'000'000;

// The length of the run of ASCII digits starting at `pos`.
qsizetype digitRun(QStringView text, qsizetype pos) {
    qsizetype end = pos;
    while (end < text.size() && text[end] >= u'0' && text[end] <= u'9')
        ++end;
    return end - pos;
}

// The value of a run of ASCII digits (at most 18 of them).
qint64 digitsValue(QStringView digits) {
    // Eighteen nines stay below the 64-bit limit of about 9.2e18. An empty run gives 0, which
    // parseOffsetTime relies on when there is no fraction.
    qint64 value = 0;
    for (const QChar c : digits)
        value = value * 10 + (c.unicode() - u'0');
    return value;
}

// A clock field of at most nine digits, so that sums cannot overflow.
std::optional<qint64> clockField(QStringView digits) {
    // Nine digits of hours come to about 3.6e18 microseconds at most, which a 64-bit count still
    // holds.
    if (digits.isEmpty() || digits.size() > 9)
        return std::nullopt;
    return digitsValue(digits);
}

// "<digits>[.<digits>](ms|s|m|h)?", computed in exact decimal and rounded half up (all
// values are positive, so that is away from zero).
std::optional<LyricDuration> parseOffsetTime(QStringView value) {
    const qsizetype intDigits = digitRun(value, 0);
    if (intDigits == 0)
        return std::nullopt;
    qsizetype pos = intDigits;
    QStringView fraction;
    if (pos < value.size() && value[pos] == u'.') {
        const qsizetype run = digitRun(value, pos + 1);
        if (run == 0)
            return std::nullopt;
        fraction = value.mid(pos + 1, run);
        pos += 1 + run;
    }
    // All that follows the number must be exactly a unit, so "1:02" fails here on ":02" and is
    // left to parseClockTime.
    const QStringView unit = value.mid(pos);
    __int128 factor = 0;  // microseconds per unit
    if (unit.isEmpty() || unit == u"s")
        factor = 1'000'000;
    else if (unit == u"ms")
        factor = 1'000;
    else if (unit == u"m")
        factor = 60'000'000;
    else if (unit == u"h")
        factor = 3'600'000'000;
    else
        return std::nullopt;
    // Whole part: more than 15 digits is beyond any lyric time.
    if (intDigits > 15)
        return std::nullopt;
    const __int128 whole = digitsValue(value.left(intDigits));
    // Fraction: 18 digits decide the rounding of any unit; later digits cannot.
    fraction = fraction.left(18);
    // The fraction is held as a numerator over a power of ten: ".25" is 25 over 100, and a missing
    // fraction is 0 over 1, so the sums below need no special case.
    __int128 numerator = digitsValue(fraction);
    __int128 denominator = 1;
    for (qsizetype i = 0; i < fraction.size(); ++i)
        denominator *= 10;
    __int128 micros = 0;
    if (unit == u"ms") {
        // Milliseconds are taken to the nearest whole millisecond.
        const __int128 millis = whole + (2 * numerator + denominator) / (2 * denominator);
        // "1500.5ms" gives 1500 + (2 * 5 + 10) / 20 = 1501 milliseconds.
        micros = millis * 1000;
    } else {
        // Adding half the denominator before dividing does the rounding: "1.5s" gives 1000000 + (2
        // * 5 * 1000000 + 10) / 20 = 1500000. With long numbers these products exceed 64 bits,
        // hence the 128-bit type.
        micros = whole * factor + (2 * numerator * factor + denominator) / (2 * denominator);
    }
    // The limit is tested while the value is still 128 bits wide; narrowing first could wrap a
    // huge time into a plausible one.
    if (micros > __int128(kMaxTimeMicros))
        return std::nullopt;
    return LyricDuration(qint64(micros));
}

// "<h>:<m>:<s>[.<fraction>]" or "<m>:<s>[.<fraction>]"
std::optional<LyricDuration> parseClockTime(QStringView value) {
    QStringView fields[3];
    int fieldCount = 0;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype run = digitRun(value, pos);
        // A field needs at least one digit, so "1:" and "1::2" fail, and a fourth field is refused
        // before it could be written past the array.
        if (run == 0 || fieldCount == 3)
            return std::nullopt;
        fields[fieldCount++] = value.mid(pos, run);
        pos += run;
        if (pos < value.size() && value[pos] == u':') {
            ++pos;
            continue;
        }
        break;
    }
    if (fieldCount < 2)
        return std::nullopt;
    qint64 millis = 0;
    if (pos < value.size() && value[pos] == u'.') {
        const qsizetype run = digitRun(value, pos + 1);
        if (run == 0)
            return std::nullopt;
        // Missing digits count as zero and digits after the third are cut off, not rounded: ".5"
        // is 500 milliseconds and ".3456" is 345.
        for (qsizetype k = 0; k < 3; ++k)
            millis = millis * 10 + (k < run ? value[pos + 1 + k].unicode() - u'0' : 0);
        pos += 1 + run;
    }
    if (pos != value.size())
        return std::nullopt;
    const std::optional<qint64> hours = fieldCount == 3 ? clockField(fields[0]) : qint64(0);
    // Fields are counted from the right because the hours are optional. Minutes and seconds are
    // not held below 60, so "90:00" is ninety minutes.
    const std::optional<qint64> minutes = clockField(fields[fieldCount - 2]);
    const std::optional<qint64> seconds = clockField(fields[fieldCount - 1]);
    if (!hours || !minutes || !seconds)
        return std::nullopt;
    return std::chrono::hours(*hours) + std::chrono::minutes(*minutes) + std::chrono::seconds(*seconds) +
           std::chrono::milliseconds(millis);
}

}  // namespace

std::optional<LyricDuration> parseTtmlTime(QStringView text) {
    const QStringView value = text.trimmed();
    // The offset form allows no ":" and the clock form needs one, so no value fits both and the
    // order of the two attempts does not change the result.
    if (const auto offset = parseOffsetTime(value))
        return offset;
    // An offset form with a unit other than the four, such as "30t", is no clock time either.
    return parseClockTime(value);
}

std::optional<LyricAlign> parseTtmlAlign(const std::optional<QString>& value) {
    if (!value)
        return std::nullopt;
    const QString v = value->trimmed().toLower();
    if (v == QLatin1String("left") || v == QLatin1String("start"))
        return LyricAlign::left;
    if (v == QLatin1String("right") || v == QLatin1String("end"))
        return LyricAlign::right;
    if (v == QLatin1String("center") || v == QLatin1String("justify"))
        return LyricAlign::center;
    return std::nullopt;
}

namespace {

// A run at either end shrinks to one blank but is not removed, because that blank separates a
// token from its neighbour: "a \n b " becomes "a b ". readParagraph trims the text of the whole
// line itself.
QString collapseWhitespace(const QString& text) {
    QString out;
    out.reserve(text.size());
    bool inRun = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            if (!inRun)
                out += u' ';
            inRun = true;
        } else {
            out += c;
            inRun = false;
        }
    }
    return out;
}

QStringList splitAtWhitespace(const QString& text) {
    QStringList parts;
    qsizetype start = -1;
    // The loop goes one step past the end and treats that position as a space, which closes a word
    // that reaches the end of the text.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool space = i == text.size() || text[i].isSpace();
        if (space && start >= 0) {
            parts.append(text.mid(start, i - start));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return parts;
}

}  // namespace

QHash<QString, QString> collectTtmlAgents(const XmlTree& tree) {
    QHash<QString, QString> agents;
    for (const int element : tree.elementsInOrder()) {
        if (!tree.hasLocalName(element, u"agent"))
            continue;
        // Matching by local name lets "xml:id" count. An agent without an id is left out, and when
        // an id is declared twice the later declaration replaces the earlier.
        const std::optional<QString> id = tree.attributeByLocalName(element, u"id");
        if (id && !id->isEmpty())
            agents.insert(*id, tree.attributeByLocalName(element, u"type").value_or(QString()));
    }
    return agents;
}

// Walks the subtree without recursion; "<p>a<span>b</span><br/>c</p>" gives "ab c". Whitespace
// comes back as the document has it, and the callers collapse it.
QString elementText(const XmlTree& tree, int element) {
    QString text;
    // Depth-first in document order, climbing back through the parents.
    int current = tree.node(element).firstChild;
    while (current >= 0) {
        const XmlTree::Node& node = tree.node(current);
        if (tree.isText(current)) {
            text += tree.text(current);
        } else {
            if (tree.hasLocalName(current, u"br"))
                text += u' ';
            if (node.firstChild >= 0) {
                current = node.firstChild;
                continue;
            }
        }
        // A node without a next sibling sends the walk up to its parent, whose siblings are next.
        // Arriving back at `element` ends it; going on would collect text that stands after the
        // element.
        while (current >= 0 && tree.node(current).nextSibling < 0) {
            current = tree.node(current).parent;
            if (current == element)
                current = -1;
        }
        if (current >= 0)
            current = tree.node(current).nextSibling;
    }
    return text;
}

namespace {

// Appends in document order. The builder caps nesting at XmlTree::kMaxDepth, which bounds this
// recursion too.
void collectTimedTokensInto(const XmlTree& tree, int element, std::vector<LyricToken>& tokens) {
    for (int child = tree.node(element).firstChild; child >= 0; child = tree.node(child).nextSibling) {
        if (tree.isText(child) || tree.hasLocalName(child, u"br"))
            continue;
        const std::optional<QStringView> beginText = tree.attributeViewNamed(child, u"begin");
        // Untimed wrappers and elements other than "span" are looked through, so timed spans
        // inside them still count.
        if (!beginText || !tree.hasLocalName(child, u"span")) {
            collectTimedTokensInto(tree, child, tokens);
            continue;
        }
        const std::optional<LyricDuration> begin = parseTtmlTime(*beginText);
        // An unreadable begin drops the span's token and those below it; the words remain in the
        // line's text, which is collected separately.
        if (!begin)
            continue;
        // The innermost timed spans win over this one.
        const size_t before = tokens.size();
        collectTimedTokensInto(tree, child, tokens);
        // More tokens than before means that deeper spans supplied the timing; a token for this
        // span as well would repeat their words.
        if (tokens.size() > before)
            continue;
        QString text = collapseWhitespace(elementText(tree, child));
        if (text.isEmpty() || text == QLatin1String(" "))
            continue;  // blank: collapsed whitespace is at most one blank
        const std::optional<QStringView> endText = tree.attributeViewNamed(child, u"end");
        // An absent or unreadable end stays empty here and is filled in by applyTtmlParsing.
        tokens.push_back({*begin, std::move(text), endText ? parseTtmlTime(*endText) : std::nullopt});
    }
}

}  // namespace

std::vector<LyricToken> collectTimedTokens(const XmlTree& tree, int element) {
    std::vector<LyricToken> tokens;
    collectTimedTokensInto(tree, element, tokens);
    return tokens;
}

void assignVoiceAligns(std::vector<LyricLine>& lines, const QHash<QString, QString>& agents,
                       const std::vector<std::optional<LyricAlign>>& alignOverrides) {
    auto singleAgent = [](const LyricLine& line) -> std::optional<QString> {
        if (!line.agent)
            return std::nullopt;
        // A line that names several agents, such as "v1 v2", belongs to no one side and is treated
        // as having no agent.
        const QStringList ids = splitAtWhitespace(*line.agent);
        if (ids.size() != 1)
            return std::nullopt;
        return ids.front();
    };

    QStringList persons;
    for (const LyricLine& line : lines) {
        const std::optional<QString> id = singleAgent(line);
        if (!id)
            continue;
        const auto type = agents.constFind(*id);
        // An undeclared agent is taken for a person, while one declared with an empty or different
        // type gets no side. The list keeps the order of first appearance, which decides the
        // sides.
        if ((type == agents.constEnd() || *type == QLatin1String("person")) && !persons.contains(*id))
            persons.append(*id);
    }

    QHash<QString, LyricAlign> sides;
    // With fewer than two persons `sides` stays empty and lines without an override fall to
    // centre. Otherwise sides alternate: three singers get left, right and left.
    if (persons.size() > 1) {
        for (qsizetype i = 0; i < persons.size(); ++i)
            sides.insert(persons[i], i % 2 == 0 ? LyricAlign::left : LyricAlign::right);
    }

    for (size_t i = 0; i < lines.size(); ++i) {
        LyricLine& line = lines[i];
        // Overrides match lines by index; a line beyond the end of that list has none.
        if (i < alignOverrides.size() && alignOverrides[i]) {
            line.align = *alignOverrides[i];
            continue;
        }
        const std::optional<QString> id = singleAgent(line);
        const auto side = id ? sides.constFind(*id) : sides.constEnd();
        line.align = side != sides.constEnd() ? *side : LyricAlign::center;
    }
}

namespace {

// What one "p" yields before sorting. The roles and agent later decide whether it is a line of its
// own or a translation.
struct TtmlRecord {
    std::optional<QString> agent;
    std::optional<LyricAlign> alignOverride;
    LyricDuration begin{0};
    std::optional<LyricDuration> end;
    QStringList roles;
    QString text;
    std::vector<LyricToken> tokens;
};

// Gives none for a paragraph without a usable begin. The tokens are collected first because the
// start of the first one stands in for a missing or unreadable begin.
std::optional<TtmlRecord> readParagraph(const XmlTree& tree, int element) {
    TtmlRecord record;
    record.tokens = collectTimedTokens(tree, element);
    const std::optional<QStringView> beginText = tree.attributeViewByLocalName(element, u"begin");
    std::optional<LyricDuration> begin = beginText ? parseTtmlTime(*beginText) : std::nullopt;
    if (!begin && !record.tokens.empty())
        begin = record.tokens.front().start;
    if (!begin)
        return std::nullopt;
    record.begin = *begin;
    if (const auto endText = tree.attributeViewByLocalName(element, u"end"))
        record.end = parseTtmlTime(*endText);
    if (const auto role = tree.attributeByLocalName(element, u"role"))
        record.roles = splitAtWhitespace(*role);
    record.text = collapseWhitespace(elementText(tree, element)).trimmed();
    if (const auto agent = tree.attributeByLocalName(element, u"agent"))
        record.agent = agent->trimmed();
    const auto textAlign = tree.attributeByLocalName(element, u"textAlign");
    // "alignment" is consulted when "textAlign" is absent, not when its value is unknown.
    record.alignOverride = parseTtmlAlign(textAlign ? textAlign : tree.attributeByLocalName(element, u"alignment"));
    return record;
}

}  // namespace

void applyTtmlParsing(ParsedLyrics& lyrics, const QString& text, const QString& noLyricsText,
                      const QString& failureText, std::optional<LyricDuration> trackDuration) {
    if (text.trimmed().isEmpty()) {
        addPlaceholderLine(lyrics, noLyricsText);
        return;
    }
    XmlTree tree;
    // What precedes the declaration (a byte-order mark, blanks) was allowed by the
    // recognition and means nothing to the document.
    if (!tree.parse(dropLeadingWhitespace(text))) {
        addPlaceholderLine(lyrics, failureText);
        return;
    }
    const QHash<QString, QString> agents = collectTtmlAgents(tree);

    std::vector<TtmlRecord> records;
    for (const int index : tree.elementsInOrder()) {
        if (!tree.hasLocalName(index, u"p"))
            continue;
        if (std::optional<TtmlRecord> record = readParagraph(tree, index))
            records.push_back(std::move(*record));
    }
    std::stable_sort(records.begin(), records.end(), [](const TtmlRecord& a, const TtmlRecord& b) {
        if (a.begin != b.begin)
            return a.begin < b.begin;
        // At equal begin times the paragraph with several tokens goes first, so a word-timed
        // original comes before its plain translation. The stable sort keeps document order for
        // the rest.
        return a.tokens.size() > 1 && b.tokens.size() <= 1;
    });

    auto& lines = lyrics.lines;
    std::vector<std::optional<LyricAlign>> alignOverrides;
    for (TtmlRecord& record : records) {
        if (record.text.isEmpty())
            continue;
        // Points into `lines`, where adding a line may move the elements, so it is fetched anew
        // for each record and not used after the push.
        LyricLine* previous = lines.empty() ? nullptr : &lines.back();
        // Without the role, a paragraph still counts as a translation when it starts with the line
        // before, neither has an agent and it has at most one token. A second plain "p" at 10s
        // thus joins the first.
        const bool isTranslation = previous && previous->start == record.begin &&
                                   (record.roles.contains(QLatin1String("x-translation")) ||
                                    (!record.agent && !previous->agent && record.tokens.size() <= 1));
        // An open last word lasts until this line begins. Translations are left out because their
        // begin is that same line's own start.
        if (!isTranslation && previous && !previous->tokens.empty() && !previous->tokens.back().end)
            previous->tokens.back().end = record.begin;

        std::vector<LyricToken> tokens = std::move(record.tokens);
        // Gives every line at least one token, which the uses of tokens.back() here and after the
        // loop depend on.
        if (tokens.empty())
            tokens.push_back({record.begin, record.text, record.end});
        for (size_t i = 0; i + 1 < tokens.size(); ++i) {
            if (!tokens[i].end)
                tokens[i].end = tokens[i + 1].start;
        }
        // If the paragraph has no end either, the token stays open until the next line's begin or
        // the track's end closes it.
        if (!tokens.back().end)
            tokens.back().end = record.end;
        if (tokens.size() > 1)
            lyrics.wordTimed = true;

        if (isTranslation) {
            // A translation adds no line and no override, which keeps `alignOverrides` parallel to
            // `lines`.
            previous->translations.append(record.text);
            continue;
        }
        LyricLine line;
        line.start = record.begin;
        line.text = record.text;
        line.tokens = std::move(tokens);
        line.agent = record.agent;
        lines.push_back(std::move(line));
        alignOverrides.push_back(record.alignOverride);
    }

    if (!lines.empty()) {
        LyricToken& last = lines.back().tokens.back();
        // No later line can close this token, so the track length does; when that is unknown the
        // end stays empty.
        if (!last.end)
            last.end = trackDuration;
        assignVoiceAligns(lines, agents, alignOverrides);
    } else {
        // Reached when the XML was readable but held no timed paragraph with text.
        addPlaceholderLine(lyrics, failureText);
    }
    finalizeLineEnds(lyrics, trackDuration);
}

}  // namespace vestrel
