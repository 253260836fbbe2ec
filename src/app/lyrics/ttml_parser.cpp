#include "lyrics/ttml_parser.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>

namespace vestrel {

QString ttmlLocalName(const QString& name) {
    const qsizetype colon = name.indexOf(u':');
    return colon > 0 ? name.mid(colon + 1) : name;
}

namespace {

// The attributes the lyric reader looks at (by local name); the tree keeps no others.
bool isLyricAttribute(QStringView localName) {
    static const QStringView names[] = {u"begin", u"end",  u"agent", u"role",
                                        u"textAlign", u"alignment", u"id", u"type"};
    return std::find(std::begin(names), std::end(names), localName) != std::end(names);
}

QStringView localPart(QStringView name) {
    const qsizetype colon = name.indexOf(u':');
    return colon > 0 ? name.mid(colon + 1) : name;
}

}  // namespace

QString XmlTree::intern(QStringView name) {
    // Documents use a handful of names; sharing them saves an allocation per element.
    for (const QString& known : m_names) {
        if (known == name)
            return known;
    }
    if (m_names.size() >= kMaxInternedNames)
        return name.toString();
    m_names.push_back(name.toString());
    return m_names.back();
}

bool XmlTree::parse(const QString& text) {
    m_nodes.clear();
    m_elementOrder.clear();
    m_names.clear();
    m_root = -1;
    m_nodes.reserve(size_t(text.size() / 24));

    QXmlStreamReader reader(text);
    // Prefixes stay part of the names: lyric files often use "ttm:" or "itunes:" without
    // declaring them, which a namespace-aware reader refuses.
    reader.setNamespaceProcessing(false);
    std::vector<int> open;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (int(open.size()) >= kMaxDepth)
                return false;
            XmlNode node;
            const QStringView name = reader.qualifiedName();
            node.name = intern(name);
            node.localName = intern(localPart(name));
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute& attribute : attributes) {
                const QStringView attributeName = attribute.qualifiedName();
                if (isLyricAttribute(localPart(attributeName)))
                    node.attributes.append({intern(attributeName), attribute.value().toString()});
            }
            const int index = int(m_nodes.size());
            m_nodes.push_back(std::move(node));
            m_elementOrder.push_back(index);
            if (open.empty())
                m_root = index;
            else
                m_nodes[size_t(open.back())].children.push_back(index);
            open.push_back(index);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty())
                open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Character-data sections add nothing to a line's text.
            if (!open.empty() && !reader.isCDATA()) {
                std::vector<int>& siblings = m_nodes[size_t(open.back())].children;
                // The reader may split one text run (around entity references); join it.
                if (!siblings.empty() && m_nodes[size_t(siblings.back())].kind == XmlNode::Kind::text) {
                    m_nodes[size_t(siblings.back())].text += reader.text();
                } else {
                    XmlNode node;
                    node.kind = XmlNode::Kind::text;
                    node.text = reader.text().toString();
                    siblings.push_back(int(m_nodes.size()));
                    m_nodes.push_back(std::move(node));
                }
            }
            break;
        default:
            break;
        }
    }
    return !reader.hasError() && m_root >= 0;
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
        const qsizetype close = rest.indexOf(QLatin1String("?>"));
        if (close < 0)
            return false;
        rest = dropLeadingWhitespace(rest.mid(close + 2));
    }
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

// A clock field of at most nine digits, so that sums cannot overflow.
std::optional<qint64> clockField(QStringView digits) {
    if (digits.isEmpty() || digits.size() > 9)
        return std::nullopt;
    return digits.toLongLong();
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
    const __int128 whole = value.left(intDigits).toLongLong();
    // Fraction: 18 digits decide the rounding of any unit; later digits cannot.
    fraction = fraction.left(18);
    __int128 numerator = fraction.isEmpty() ? 0 : fraction.toLongLong();
    __int128 denominator = 1;
    for (qsizetype i = 0; i < fraction.size(); ++i)
        denominator *= 10;
    __int128 micros = 0;
    if (unit == u"ms") {
        // Milliseconds are taken to the nearest whole millisecond.
        const __int128 millis = whole + (2 * numerator + denominator) / (2 * denominator);
        micros = millis * 1000;
    } else {
        micros = whole * factor + (2 * numerator * factor + denominator) / (2 * denominator);
    }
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
        for (qsizetype k = 0; k < 3; ++k)
            millis = millis * 10 + (k < run ? value[pos + 1 + k].unicode() - u'0' : 0);
        pos += 1 + run;
    }
    if (pos != value.size())
        return std::nullopt;
    const std::optional<qint64> hours = fieldCount == 3 ? clockField(fields[0]) : qint64(0);
    const std::optional<qint64> minutes = clockField(fields[fieldCount - 2]);
    const std::optional<qint64> seconds = clockField(fields[fieldCount - 1]);
    if (!hours || !minutes || !seconds)
        return std::nullopt;
    return std::chrono::hours(*hours) + std::chrono::minutes(*minutes) +
           std::chrono::seconds(*seconds) + std::chrono::milliseconds(millis);
}

}  // namespace

std::optional<LyricDuration> parseTtmlTime(const QString& text) {
    const QStringView value = QStringView(text).trimmed();
    if (const auto offset = parseOffsetTime(value))
        return offset;
    // An offset form with a unit other than the four, such as "30t", is no clock time either.
    return parseClockTime(value);
}

std::optional<LyricAlign> _parseTtmlAlign(const std::optional<QString>& value) {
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

// The first attribute, in document order, whose local name is `localName`.
std::optional<QString> attributeByLocalName(const XmlNode& node, QLatin1String localName) {
    for (const auto& [name, value] : node.attributes) {
        if (localPart(name) == localName)
            return value;
    }
    return std::nullopt;
}

// The attribute written exactly as `name`, without a prefix.
std::optional<QString> attributeNamed(const XmlNode& node, QLatin1String name) {
    for (const auto& [attributeName, value] : node.attributes) {
        if (attributeName == name)
            return value;
    }
    return std::nullopt;
}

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
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    return text.split(whitespace, Qt::SkipEmptyParts);
}

}  // namespace

QHash<QString, QString> _collectTtmlAgents(const XmlTree& tree) {
    QHash<QString, QString> agents;
    for (const int index : tree.elementsInOrder()) {
        const XmlNode& node = tree.node(index);
        if (node.localName != QLatin1String("agent"))
            continue;
        const std::optional<QString> id = attributeByLocalName(node, QLatin1String("id"));
        if (id && !id->isEmpty())
            agents.insert(*id, attributeByLocalName(node, QLatin1String("type")).value_or(QString()));
    }
    return agents;
}

QString _elementText(const XmlTree& tree, int element) {
    QString text;
    // Depth-first, document order, without recursion.
    std::vector<std::pair<int, size_t>> stack{{element, 0}};
    while (!stack.empty()) {
        auto& [index, next] = stack.back();
        const XmlNode& node = tree.node(index);
        if (next >= node.children.size()) {
            stack.pop_back();
            continue;
        }
        const int childIndex = node.children[next++];
        const XmlNode& child = tree.node(childIndex);
        if (child.kind == XmlNode::Kind::text) {
            text += child.text;
            continue;
        }
        if (child.localName == QLatin1String("br"))
            text += u' ';
        stack.emplace_back(childIndex, 0);
    }
    return text;
}

std::vector<LyricToken> _collectTimedTokens(const XmlTree& tree, int element) {
    std::vector<LyricToken> tokens;
    for (const int childIndex : tree.node(element).children) {
        const XmlNode& child = tree.node(childIndex);
        if (child.kind != XmlNode::Kind::element || child.localName == QLatin1String("br"))
            continue;
        const std::optional<QString> beginText = attributeNamed(child, QLatin1String("begin"));
        if (child.localName != QLatin1String("span") || !beginText) {
            std::vector<LyricToken> inner = _collectTimedTokens(tree, childIndex);
            std::move(inner.begin(), inner.end(), std::back_inserter(tokens));
            continue;
        }
        const std::optional<LyricDuration> begin = parseTtmlTime(*beginText);
        if (!begin)
            continue;
        std::vector<LyricToken> inner = _collectTimedTokens(tree, childIndex);
        if (!inner.empty()) {
            std::move(inner.begin(), inner.end(), std::back_inserter(tokens));
            continue;
        }
        const QString text = collapseWhitespace(_elementText(tree, childIndex));
        if (text.trimmed().isEmpty())
            continue;
        const std::optional<QString> endText = attributeNamed(child, QLatin1String("end"));
        tokens.push_back({*begin, text, endText ? parseTtmlTime(*endText) : std::nullopt});
    }
    return tokens;
}

void _assignVoiceAligns(std::vector<LyricLine>& lines, const QHash<QString, QString>& agents,
                        const std::vector<std::optional<LyricAlign>>& alignOverrides) {
    auto singleAgent = [](const LyricLine& line) -> std::optional<QString> {
        if (!line.agent)
            return std::nullopt;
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
        if ((type == agents.constEnd() || *type == QLatin1String("person")) && !persons.contains(*id))
            persons.append(*id);
    }

    QHash<QString, LyricAlign> sides;
    if (persons.size() > 1) {
        for (qsizetype i = 0; i < persons.size(); ++i)
            sides.insert(persons[i], i % 2 == 0 ? LyricAlign::left : LyricAlign::right);
    }

    for (size_t i = 0; i < lines.size(); ++i) {
        LyricLine& line = lines[i];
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

struct TtmlRecord {
    std::optional<QString> agent;
    std::optional<LyricAlign> alignOverride;
    LyricDuration begin{0};
    std::optional<LyricDuration> end;
    QStringList roles;
    QString text;
    std::vector<LyricToken> tokens;
};

std::optional<TtmlRecord> readParagraph(const XmlTree& tree, int index) {
    const XmlNode& node = tree.node(index);
    TtmlRecord record;
    record.tokens = _collectTimedTokens(tree, index);
    const std::optional<QString> beginText = attributeByLocalName(node, QLatin1String("begin"));
    std::optional<LyricDuration> begin = beginText ? parseTtmlTime(*beginText) : std::nullopt;
    if (!begin && !record.tokens.empty())
        begin = record.tokens.front().start;
    if (!begin)
        return std::nullopt;
    record.begin = *begin;
    if (const auto endText = attributeByLocalName(node, QLatin1String("end")))
        record.end = parseTtmlTime(*endText);
    if (const auto role = attributeByLocalName(node, QLatin1String("role")))
        record.roles = splitAtWhitespace(*role);
    record.text = collapseWhitespace(_elementText(tree, index)).trimmed();
    if (const auto agent = attributeByLocalName(node, QLatin1String("agent")))
        record.agent = agent->trimmed();
    const auto textAlign = attributeByLocalName(node, QLatin1String("textAlign"));
    record.alignOverride = _parseTtmlAlign(
        textAlign ? textAlign : attributeByLocalName(node, QLatin1String("alignment")));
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
    const QHash<QString, QString> agents = _collectTtmlAgents(tree);

    std::vector<TtmlRecord> records;
    for (const int index : tree.elementsInOrder()) {
        if (tree.node(index).localName != QLatin1String("p"))
            continue;
        if (std::optional<TtmlRecord> record = readParagraph(tree, index))
            records.push_back(std::move(*record));
    }
    std::stable_sort(records.begin(), records.end(), [](const TtmlRecord& a, const TtmlRecord& b) {
        if (a.begin != b.begin)
            return a.begin < b.begin;
        return a.tokens.size() > 1 && b.tokens.size() <= 1;
    });

    auto& lines = lyrics.lines;
    std::vector<std::optional<LyricAlign>> alignOverrides;
    for (TtmlRecord& record : records) {
        if (record.text.isEmpty())
            continue;
        LyricLine* previous = lines.empty() ? nullptr : &lines.back();
        const bool isTranslation =
            previous && previous->start == record.begin &&
            (record.roles.contains(QLatin1String("x-translation")) ||
             (!record.agent && !previous->agent && record.tokens.size() <= 1));
        if (!isTranslation && previous && !previous->tokens.empty() &&
            !previous->tokens.back().end)
            previous->tokens.back().end = record.begin;

        std::vector<LyricToken> tokens = std::move(record.tokens);
        if (tokens.empty())
            tokens.push_back({record.begin, record.text, record.end});
        for (size_t i = 0; i + 1 < tokens.size(); ++i) {
            if (!tokens[i].end)
                tokens[i].end = tokens[i + 1].start;
        }
        if (!tokens.back().end)
            tokens.back().end = record.end;
        if (tokens.size() > 1)
            lyrics.wordTimed = true;

        if (isTranslation) {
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
        if (!last.end)
            last.end = trackDuration;
        _assignVoiceAligns(lines, agents, alignOverrides);
    } else {
        addPlaceholderLine(lyrics, failureText);
    }
    _finalizeLineEnds(lyrics, trackDuration);
}

}  // namespace vestrel
