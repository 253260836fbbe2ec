#pragma once
// TTML-style lyric documents: "p" elements timed by "begin"/"end", word timing by nested
// timed "span" elements, singers by agent references, translations as parallel lines.

#include "lyrics/lyric_model.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace vestrel {

// A compact read-only element tree of a lyric document: nodes are plain records in one
// array, and all text and attribute values live in one buffer, so building it allocates
// almost nothing per element. Names keep their prefixes as written, so documents that use a
// prefix without declaring it still read.
class XmlTree {
public:
    // Documents nested deeper than this are refused as unreadable.
    static constexpr int kMaxDepth = 256;

    struct Node {
        int name = -1;  // name id of an element; -1 for a text node
        int parent = -1;
        int firstChild = -1;
        int nextSibling = -1;
        int firstAttribute = 0;
        int attributeCount = 0;
        qsizetype textStart = 0;  // text nodes: their text in the buffer
        qsizetype textLength = 0;
    };

    // Parses a document; false when it is not well-formed (or nested too deep).
    bool parse(const QString& text);

    int root() const { return m_root; }
    const Node& node(int index) const { return m_nodes[size_t(index)]; }
    bool isText(int index) const { return node(index).name < 0; }
    QStringView text(int textNode) const;
    // Every element, in document order.
    const std::vector<int>& elementsInOrder() const { return m_elementOrder; }

    // Whether an element's local name (see ttmlLocalName) is `localName`.
    bool hasLocalName(int element, QStringView localName) const;
    // The first attribute, in document order, whose local name is `localName`.
    std::optional<QString> attributeByLocalName(int element, QStringView localName) const;
    // The attribute written exactly as `name`.
    std::optional<QString> attributeNamed(int element, QStringView name) const;
    // The same two, as views into the tree.
    std::optional<QStringView> attributeViewByLocalName(int element, QStringView localName) const;
    std::optional<QStringView> attributeViewNamed(int element, QStringView name) const;

private:
    struct Attribute {
        int name;
        qsizetype valueStart;
        qsizetype valueLength;
    };

    int nameId(QStringView qualifiedName);
    QStringView localNameOf(int nameId) const;
    QStringView valueOf(const Attribute& attribute) const;

    std::vector<Node> m_nodes;
    std::vector<Attribute> m_attributes;
    std::vector<int> m_elementOrder;
    QString m_buffer;
    std::vector<QString> m_names;      // qualified names by id
    std::vector<int> m_nameSlots;      // open-addressing table of name ids
    int m_root = -1;
};

// The part after the first ":" when a ":" stands after the first character, else the name.
QString ttmlLocalName(const QString& name);

// Whether a lyric text is a TTML document (a "tt" element right at its start, after an
// optional byte-order mark, whitespace and XML declaration).
bool looksLikeTtml(const QString& text);

// Offset times ("1.5s", "1500ms", "0.5m", "2h", "12") and clock times ("1:02.5",
// "00:01:02.345"); none for anything else.
std::optional<LyricDuration> parseTtmlTime(QStringView text);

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
