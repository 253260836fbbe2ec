#pragma once
// The element tree of a lyric document.

#include <QString>
#include <QStringView>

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

    // The two readers behind parse, public for the tests that compare them. The direct
    // reader handles the plain documents lyric files are, fast, and gives up (unsure) on
    // anything else (a doctype, an unusual character, any doubt about well-formedness);
    // QXmlStreamReader then decides.
    enum class DirectResult { ok, tooDeep, unsure };
    DirectResult parseDirect(QStringView text);
    bool parseWithStreamReader(const QString& text);

    int root() const { return m_root; }
    const Node& node(int index) const { return m_nodes[size_t(index)]; }
    bool isText(int index) const { return node(index).name < 0; }
    QStringView text(int textNode) const;
    // Every element, in document order.
    const std::vector<int>& elementsInOrder() const { return m_elementOrder; }

    // A canonical text form of the whole tree (names, attributes, text), for comparisons.
    QString toDebugString() const;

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
    friend class XmlTreeBuilder;

    struct Attribute {
        int name;
        qsizetype valueStart;
        qsizetype valueLength;
    };

    void clear(qsizetype sizeHint);
    int nameId(QStringView qualifiedName);
    QStringView localNameOf(int nameId) const;
    QStringView valueOf(const Attribute& attribute) const;

    std::vector<Node> m_nodes;
    std::vector<Attribute> m_attributes;
    std::vector<int> m_elementOrder;
    QString m_buffer;
    std::vector<QString> m_names;  // qualified names by id
    std::vector<int> m_nameSlots;  // open-addressing table of name ids
    int m_root = -1;
};

}  // namespace vestrel
