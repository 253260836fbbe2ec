#pragma once
// TTML-style lyric documents: "p" elements timed by "begin"/"end", word timing by nested
// timed "span" elements, singers by agent references, translations as parallel lines.

#include "lyrics/lyric_model.h"

#include <QHash>
#include <QString>

#include <deque>
#include <optional>
#include <vector>

namespace vestrel {

// A small read-only element tree of a lyric document. Names keep their prefixes as written,
// so documents that use a prefix without declaring it still read. Only the attributes the
// lyric reader looks at are kept.
struct XmlNode {
    enum class Kind { element, text };
    Kind kind = Kind::element;
    QString name;  // qualified name as written (elements)
    QString localName;
    QList<std::pair<QString, QString>> attributes;  // qualified name, value; document order
    QString text;  // text nodes
    std::vector<int> children;
};

class XmlTree {
public:
    // Documents nested deeper than this are refused as unreadable.
    static constexpr int kMaxDepth = 256;

    // Parses a document; false when it is not well-formed (or nested too deep).
    bool parse(const QString& text);

    const XmlNode& node(int index) const { return m_nodes[size_t(index)]; }
    int root() const { return m_root; }
    // Every element below and including the root, in document order.
    const std::vector<int>& elementsInOrder() const { return m_elementOrder; }

private:
    static constexpr size_t kMaxInternedNames = 64;
    QString intern(QStringView name);

    std::vector<XmlNode> m_nodes;
    std::deque<QString> m_names;
    std::vector<int> m_elementOrder;
    int m_root = -1;
};

// The part after the first ":" when a ":" stands after the first character, else the name.
QString ttmlLocalName(const QString& name);

// Whether a lyric text is a TTML document (a "tt" element right at its start, after an
// optional byte-order mark, whitespace and XML declaration).
bool looksLikeTtml(const QString& text);

// Offset times ("1.5s", "1500ms", "0.5m", "2h", "12") and clock times ("1:02.5",
// "00:01:02.345"); none for anything else.
std::optional<LyricDuration> parseTtmlTime(const QString& text);

// "left"/"start", "right"/"end", "center"/"justify" (trimmed, any case); none otherwise.
std::optional<LyricAlign> _parseTtmlAlign(const std::optional<QString>& value);

// Agent id to its type ("" when it declares none).
QHash<QString, QString> _collectTtmlAgents(const XmlTree& tree);

// The timed tokens below an element; the innermost timed spans win.
std::vector<LyricToken> _collectTimedTokens(const XmlTree& tree, int element);

// All plain text below an element, a blank for every "br".
QString _elementText(const XmlTree& tree, int element);

// Sets `align` of every line: its own override, else the side of its single person
// agent when a duet has more than one person, else centre.
void _assignVoiceAligns(std::vector<LyricLine>& lines, const QHash<QString, QString>& agents,
                        const std::vector<std::optional<LyricAlign>>& alignOverrides);

// Fills an empty ParsedLyrics from a TTML text.
void applyTtmlParsing(ParsedLyrics& lyrics, const QString& text, const QString& noLyricsText,
                      const QString& failureText, std::optional<LyricDuration> trackDuration);

}  // namespace vestrel
