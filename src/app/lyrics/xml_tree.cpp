/*
 * Reads an XML text into a flat tree: nodes, attributes and names sit in vectors and refer to one
 * another by index, while decoded text and attribute values share one buffer and are addressed by
 * offset. XmlTree::parse tries the strict DirectReader first and falls back to QXmlStreamReader
 * when that is unsure. Both feed an XmlTreeBuilder, which keeps the stack of open elements and
 * links the nodes in document order. Either attempt begins with clear(), so nothing of an
 * abandoned one survives. Views handed out point into the tree's own storage and must not be used
 * after the next parse.
 */
#include "lyrics/xml_tree.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <bit>

namespace vestrel {

namespace {

QStringView localPart(QStringView name) {
    const qsizetype colon = name.indexOf(u':');
    return colon > 0 ? name.mid(colon + 1) : name;
}

}  // namespace

// Gives equal names the same small number, so nodes and attributes store an int instead of a
// string. The number is the position in m_names and stays valid when the slot table is rebuilt.
int XmlTree::nameId(QStringView qualifiedName) {
    // Open addressing over the few names a document uses; the table size is a power of
    // two, so that the mask reaches every slot.
    if (m_nameSlots.size() < 2 * (m_names.size() + 1)) {
        // Keeping the table at most half full means the probing loops always meet an empty slot
        // and end. It starts with 64 slots; with 32 names stored, 64 < 66 forces a rebuild to 256,
        // the next power of two above 4 * 33 = 132.
        m_nameSlots.assign(std::bit_ceil(std::max<size_t>(64, 4 * (m_names.size() + 1))), -1);
        const size_t mask = m_nameSlots.size() - 1;
        for (size_t id = 0; id < m_names.size(); ++id) {
            size_t slot = qHash(m_names[id]) & mask;
            while (m_nameSlots[slot] >= 0)
                slot = (slot + 1) & mask;
            m_nameSlots[slot] = int(id);
        }
    }
    const size_t mask = m_nameSlots.size() - 1;
    size_t slot = qHash(qualifiedName) & mask;
    // Different names can land on the same slot, so the text itself is compared and the search
    // moves on, wrapping round through the mask. Qt hashes a QString and a view of the same text
    // alike, so this lookup agrees with the rebuild above.
    while (m_nameSlots[slot] >= 0) {
        if (m_names[size_t(m_nameSlots[slot])] == qualifiedName)
            return m_nameSlots[slot];
        slot = (slot + 1) & mask;
    }
    m_nameSlots[slot] = int(m_names.size());
    m_names.push_back(qualifiedName.toString());
    return int(m_names.size()) - 1;
}

QStringView XmlTree::localNameOf(int nameId) const { return localPart(m_names[size_t(nameId)]); }

QStringView XmlTree::valueOf(const Attribute& attribute) const {
    // Values are stored as offsets because the buffer may move in memory while it grows during
    // building.
    return QStringView(m_buffer).mid(attribute.valueStart, attribute.valueLength);
}

QStringView XmlTree::text(int textNode) const {
    const Node& n = node(textNode);
    return QStringView(m_buffer).mid(n.textStart, n.textLength);
}

bool XmlTree::hasLocalName(int element, QStringView localName) const {
    const int name = node(element).name;
    // Text nodes carry a negative name, which must not reach localNameOf as an index.
    return name >= 0 && localNameOf(name) == localName;
}

std::optional<QStringView> XmlTree::attributeViewByLocalName(int element, QStringView localName) const {
    const Node& n = node(element);
    // An element's attributes lie side by side in document order and the first match wins: with
    // both "ttm:role" and "role" present, the one written first is returned.
    for (int i = n.firstAttribute; i < n.firstAttribute + n.attributeCount; ++i) {
        if (localNameOf(m_attributes[size_t(i)].name) == localName)
            return valueOf(m_attributes[size_t(i)]);
    }
    return std::nullopt;
}

std::optional<QStringView> XmlTree::attributeViewNamed(int element, QStringView name) const {
    const Node& n = node(element);
    for (int i = n.firstAttribute; i < n.firstAttribute + n.attributeCount; ++i) {
        // Compares the full name as written, so "x:begin" is not found under "begin".
        if (m_names[size_t(m_attributes[size_t(i)].name)] == name)
            return valueOf(m_attributes[size_t(i)]);
    }
    return std::nullopt;
}

namespace {

// Makes a copy of the text, so the result stays valid after the tree is parsed anew.
std::optional<QString> toString(std::optional<QStringView> view) {
    return view ? std::optional<QString>(view->toString()) : std::nullopt;
}

}  // namespace

std::optional<QString> XmlTree::attributeByLocalName(int element, QStringView localName) const {
    return toString(attributeViewByLocalName(element, localName));
}

std::optional<QString> XmlTree::attributeNamed(int element, QStringView name) const {
    return toString(attributeViewNamed(element, name));
}

void XmlTree::clear(qsizetype sizeHint) {
    m_nodes.clear();
    m_attributes.clear();
    m_elementOrder.clear();
    m_buffer.clear();
    m_names.clear();
    m_nameSlots.clear();
    m_root = -1;
    // The reservations are guesses from the text length that save regrowing; a poor guess affects
    // memory or time, not the result.
    m_buffer.reserve(sizeHint / 2);
    m_nodes.reserve(size_t(sizeHint / 16));
    m_elementOrder.reserve(size_t(sizeHint / 32));
}

// Builds the tree from the events of either reader, so both give the same tree.
class XmlTreeBuilder {
public:
    explicit XmlTreeBuilder(XmlTree& tree) : m_tree(tree) {}

    // False when the element would nest deeper than the limit.
    bool startElement(QStringView name) {
        // Tested before anything is appended, so a refused element leaves no node behind.
        if (int(m_open.size()) >= XmlTree::kMaxDepth)
            return false;
        XmlTree::Node node;
        node.name = m_tree.nameId(name);
        // The node keeps a first index and a count, so all its attributes must be added before a
        // child element starts; otherwise the two ranges would mix.
        node.firstAttribute = int(m_tree.m_attributes.size());
        // Appending comes before the push onto m_open, while the enclosing element is still on
        // top; the other way round the element would become its own parent.
        const int index = append(node);
        if (m_open.empty())
            m_tree.m_root = index;
        m_tree.m_elementOrder.push_back(index);
        m_open.push_back({index, -1});
        return true;
    }

    // An attribute of the element just started; `value` is already decoded.
    void addAttribute(QStringView name, QStringView value) {
        // The buffer size is read before the value is appended and is therefore the value's start.
        // An element must be open, as the count goes to the top of the stack.
        m_tree.m_attributes.push_back({m_tree.nameId(name), m_tree.m_buffer.size(), value.size()});
        m_tree.m_buffer += value;
        ++m_tree.m_nodes[size_t(m_open.back().node)].attributeCount;
    }

    void endElement() {
        if (!m_open.empty())
            m_open.pop_back();
    }

    // Decoded character data; runs that follow each other without markup in between
    // become one text node.
    void addText(QStringView chunk) {
        if (m_open.empty() || chunk.isEmpty())
            return;
        const int last = m_open.back().lastChild;
        auto& nodes = m_tree.m_nodes;
        // Text is joined when the last child is a text node that ends where the buffer ends.
        // Comments and skipped sections add neither a child nor buffer text, so "a<!--x-->b"
        // becomes one node "ab", while an element in between makes the next text a new node.
        if (last >= 0 && nodes[size_t(last)].name < 0 &&
            nodes[size_t(last)].textStart + nodes[size_t(last)].textLength == m_tree.m_buffer.size()) {
            nodes[size_t(last)].textLength += chunk.size();
        } else {
            XmlTree::Node node;
            node.textStart = m_tree.m_buffer.size();
            node.textLength = chunk.size();
            append(node);
        }
        m_tree.m_buffer += chunk;
    }

    int depth() const { return int(m_open.size()); }
    // Needs at least one open element.
    const QString& openName() const { return m_tree.m_names[size_t(m_tree.m_nodes[size_t(m_open.back().node)].name)]; }

private:
    // An element that is not yet closed. `lastChild` is -1 until it has a child, and remembering
    // it lets append() link a sibling without walking the chain.
    struct Open {
        int node;
        int lastChild;
    };

    int append(XmlTree::Node node) {
        // This is the place the node will take once pushed, so the parent and the previous sibling
        // can be linked to it beforehand.
        const int index = int(m_tree.m_nodes.size());
        if (!m_open.empty()) {
            Open& parent = m_open.back();
            node.parent = parent.node;
            if (parent.lastChild >= 0)
                m_tree.m_nodes[size_t(parent.lastChild)].nextSibling = index;
            else
                m_tree.m_nodes[size_t(parent.node)].firstChild = index;
            parent.lastChild = index;
        }
        m_tree.m_nodes.push_back(node);
        return index;
    }

    XmlTree& m_tree;
    std::vector<Open> m_open;
};

bool XmlTree::parse(const QString& text) {
    switch (parseDirect(text)) {
        case DirectResult::ok:
            return true;
        case DirectResult::tooDeep:
            // The stream reader feeds the same builder and would meet the same depth limit, so
            // there is no second attempt.
            return false;
        case DirectResult::unsure:
            break;
    }
    return parseWithStreamReader(text);
}

bool XmlTree::parseWithStreamReader(const QString& text) {
    // Removes what the direct reader built before giving up; its nodes would otherwise mix with
    // the new ones.
    clear(text.size());
    QXmlStreamReader reader(text);
    // Prefixes stay part of the names: lyric files often use "ttm:" or "itunes:" without
    // declaring them, which a namespace-aware reader refuses.
    reader.setNamespaceProcessing(false);
    XmlTreeBuilder builder(*this);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartElement: {
                if (!builder.startElement(reader.qualifiedName()))
                    return false;
                const QXmlStreamAttributes attributes = reader.attributes();
                for (const QXmlStreamAttribute& attribute : attributes)
                    builder.addAttribute(attribute.qualifiedName(), attribute.value());
                break;
            }
            case QXmlStreamReader::EndElement:
                builder.endElement();
                break;
            case QXmlStreamReader::Characters:
                // Character-data sections add nothing to a line's text.
                if (!reader.isCDATA())
                    builder.addText(reader.text());
                break;
            default:
                break;
        }
    }
    // A text without an element has no root and fails too. After a failure the tree may still hold
    // what was read up to that point.
    return !reader.hasError() && m_root >= 0;
}

namespace {

// The direct reader: a strict reader of plain XML (elements, attributes, text, the five
// predefined entities and character references, comments, processing instructions,
// character-data sections, an XML declaration of UTF-8). It never accepts a document that
// is not well-formed; whatever it is unsure about goes to QXmlStreamReader.
class DirectReader {
public:
    using Result = XmlTree::DirectResult;

    // The text is viewed, not copied, so it must stay alive until read() returns.
    DirectReader(QStringView text, XmlTreeBuilder& builder) : m_s(text), m_builder(builder) {}

    Result read() {
        // One pass over all characters up front lets the later steps hand text on without testing
        // it again.
        if (!plainCharacters())
            return Result::unsure;
        // The character after "<?xml" is tested because "<?xml-stylesheet" starts the same way and
        // is an ordinary processing instruction.
        if (m_s.startsWith(u"<?xml") && m_s.size() > 5 && (isSpace(m_s[5]) || m_s[5] == u'?')) {
            if (!declaration())
                return Result::unsure;
        }
        bool rootDone = false;
        while (m_pos < m_s.size()) {
            const QChar c = m_s[m_pos];
            if (c != u'<') {
                if (m_builder.depth() == 0) {
                    if (!isSpace(c))
                        return Result::unsure;  // text outside the root element
                    ++m_pos;
                    continue;
                }
                if (!text())
                    return Result::unsure;
                continue;
            }
            // The comment and section openers also start with "<!", so they must be tested before
            // it; otherwise a comment would be taken for a doctype.
            if (at(u"<!--")) {
                if (!comment())
                    return Result::unsure;
            } else if (at(u"<![CDATA[")) {
                if (m_builder.depth() == 0 || !cdata())
                    return Result::unsure;
            } else if (at(u"<!")) {
                return Result::unsure;  // a doctype: entities and more
            } else if (at(u"<?")) {
                if (!processingInstruction())
                    return Result::unsure;
            } else if (at(u"</")) {
                if (!endTag())
                    return Result::unsure;
                if (m_builder.depth() == 0)
                    rootDone = true;
            } else {
                if (m_builder.depth() == 0 && rootDone)
                    return Result::unsure;  // a second root element
                const Result r = startTag();
                if (r != Result::ok)
                    return r;
                if (m_builder.depth() == 0)
                    rootDone = true;
            }
        }
        // Elements still open at the end, or no root at all, leave the verdict to the stream
        // reader.
        return rootDone && m_builder.depth() == 0 ? Result::ok : Result::unsure;
    }

private:
    static bool isSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n'; }
    // Covers ASCII letters alone. A name with other letters is not refused for good; it makes the
    // reader unsure and so goes to the stream reader.
    static bool isNameStart(QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':';
    }
    static bool isNameChar(QChar c) { return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.'; }

    bool at(QStringView prefix) const { return m_s.mid(m_pos).startsWith(prefix); }

    // Characters the direct reader takes as they are: no control characters (line ends are
    // line feeds by now), no lone surrogates, no non-characters.
    bool plainCharacters() const {
        const qsizetype size = m_s.size();
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t u = m_s[i].unicode();
            if (u >= 0x20 && u < 0xD800)
                continue;
            if (u < 0x20) {
                if (u != u'\t' && u != u'\n')
                    return false;
            } else if (u <= 0xDBFF) {  // a high surrogate must start a pair
                if (i + 1 >= size || !m_s[i + 1].isLowSurrogate())
                    return false;
                // Steps over the low half of the pair, which would otherwise be taken for a lone
                // surrogate in the next round.
                ++i;
            } else if (u <= 0xDFFF || u >= 0xFFFE) {
                return false;
            }
        }
        return true;
    }

    void skipSpace() {
        while (m_pos < m_s.size() && isSpace(m_s[m_pos]))
            ++m_pos;
    }

    // A name with at most one ":" inside it (the stream reader checks qualified names even
    // without namespace processing); empty when there is none or it is unusual.
    QStringView name() {
        const qsizetype start = m_pos;
        if (m_pos >= m_s.size() || !isNameStart(m_s[m_pos]))
            return {};
        while (m_pos < m_s.size() && isNameChar(m_s[m_pos]))
            ++m_pos;
        const QStringView n = m_s.mid(start, m_pos - start);
        // "ttm:agent" passes, while ":a", "a:", "a:1" and "a:b:c" come back empty. The position
        // has moved even then, so a caller that wants to go on must restore it.
        const qsizetype colon = n.indexOf(u':');
        if (colon < 0)
            return n;
        // Prefix and local part each start like a name.
        if (colon == 0 || colon == n.size() - 1 || !isNameStart(n[colon + 1]) || n.indexOf(u':', colon + 1) >= 0)
            return {};
        return n;
    }

    // A quoted value whose text matches `accept` (declaration values).
    template <typename Accept>
    bool quotedPlain(Accept accept, QStringView* value = nullptr) {
        if (m_pos >= m_s.size() || (m_s[m_pos] != u'"' && m_s[m_pos] != u'\''))
            return false;
        const QChar quote = m_s[m_pos++];
        const qsizetype close = m_s.indexOf(quote, m_pos);
        if (close < 0)
            return false;
        const QStringView v = m_s.mid(m_pos, close - m_pos);
        m_pos = close + 1;
        if (value)
            *value = v;
        return accept(v);
    }

    // Reads the blanks, the expected name and "=", stopping at the value. At least one blank must
    // come first. On failure the position may have moved.
    bool pseudoAttribute(QStringView expected) {
        const qsizetype start = m_pos;
        skipSpace();
        if (m_pos == start || name() != expected)
            return false;
        skipSpace();
        if (m_pos >= m_s.size() || m_s[m_pos] != u'=')
            return false;
        ++m_pos;
        skipSpace();
        return true;
    }

    // <?xml version="1.0" encoding="UTF-8" standalone="yes"?>, the encoding (if any) UTF-8.
    bool declaration() {
        m_pos = 5;
        if (!pseudoAttribute(u"version") || !quotedPlain([](QStringView v) { return v == u"1.0"; }))
            return false;
        // Encoding and standalone are optional, so a failed attempt at either returns to this
        // mark. After an accepted encoding the mark moves behind it, so that it is not read twice.
        qsizetype mark = m_pos;
        if (pseudoAttribute(u"encoding")) {
            if (!quotedPlain([](QStringView v) {
                    return v.compare(u"utf-8", Qt::CaseInsensitive) == 0 ||
                           v.compare(u"utf8", Qt::CaseInsensitive) == 0;
                }))
                return false;
            mark = m_pos;
        } else {
            m_pos = mark;
        }
        if (pseudoAttribute(u"standalone")) {
            if (!quotedPlain([](QStringView v) { return v == u"yes" || v == u"no"; }))
                return false;
        } else {
            m_pos = mark;
        }
        skipSpace();
        // An encoding placed after standalone is still unread here and ends in a failure, which
        // enforces the fixed order.
        if (!at(u"?>"))
            return false;
        m_pos += 2;
        return true;
    }

    bool comment() {
        // The search starts behind the opener, so the dashes of "<!-->" are not taken for the end
        // as well. The first "--" found must be the closing one.
        const qsizetype close = m_s.indexOf(u"--", m_pos + 4);
        if (close < 0 || !m_s.mid(close).startsWith(u"-->"))
            return false;  // unterminated, or "--" inside the comment
        m_pos = close + 3;
        return true;
    }

    bool cdata() {
        // The content is skipped, as parseWithStreamReader does, so that both readers give the
        // same tree.
        const qsizetype close = m_s.indexOf(u"]]>", m_pos + 9);
        if (close < 0)
            return false;
        m_pos = close + 3;
        return true;
    }

    bool processingInstruction() {
        m_pos += 2;
        const QStringView target = name();
        // "xml" in any case is reserved for the declaration, which read() accepts at the very
        // start alone.
        if (target.isEmpty() || target.contains(u':') || target.compare(u"xml", Qt::CaseInsensitive) == 0)
            return false;
        if (at(u"?>")) {
            m_pos += 2;
            return true;
        }
        if (m_pos >= m_s.size() || !isSpace(m_s[m_pos]))
            return false;
        const qsizetype close = m_s.indexOf(u"?>", m_pos);
        if (close < 0)
            return false;
        m_pos = close + 2;
        return true;
    }

    bool endTag() {
        // openName() needs an open element, so a surplus end tag must be caught before the names
        // are compared.
        if (m_builder.depth() == 0)
            return false;
        m_pos += 2;
        const QStringView n = name();
        // The prefix is part of the comparison, so "</p>" does not close "<a:p>".
        if (n.isEmpty() || n != m_builder.openName())
            return false;
        skipSpace();
        if (m_pos >= m_s.size() || m_s[m_pos] != u'>')
            return false;
        ++m_pos;
        m_builder.endElement();
        return true;
    }

    // Decodes one reference starting at "&" into `out`; false when it is not one of the
    // predefined entities or a character reference to an XML character.
    bool reference(QString& out) {
        const qsizetype semicolon = m_s.indexOf(u';', m_pos);
        // The largest code point, "&#x10FFFF;", has its semicolon at distance 9, so the limit
        // leaves room for a few leading zeros and stops a stray "&" from pairing with a distant
        // semicolon.
        if (semicolon < 0 || semicolon - m_pos > 12)
            return false;
        const QStringView ref = m_s.mid(m_pos + 1, semicolon - m_pos - 1);
        m_pos = semicolon + 1;
        if (ref == u"amp") {
            out += u'&';
        } else if (ref == u"lt") {
            out += u'<';
        } else if (ref == u"gt") {
            out += u'>';
        } else if (ref == u"quot") {
            out += u'"';
        } else if (ref == u"apos") {
            out += u'\'';
        } else if (ref.startsWith(u'#')) {
            const bool hex = ref.size() > 1 && ref[1] == u'x';
            const QStringView digits = ref.mid(hex ? 2 : 1);
            if (digits.isEmpty())
                return false;
            // "&#x41;" gives 4 and then 4 * 16 + 1 = 65, the letter "A", the same as "&#65;".
            char32_t code = 0;
            for (const QChar c : digits) {
                int d;
                if (c >= u'0' && c <= u'9')
                    d = c.unicode() - u'0';
                else if (hex && c >= u'a' && c <= u'f')
                    d = c.unicode() - u'a' + 10;
                else if (hex && c >= u'A' && c <= u'F')
                    d = c.unicode() - u'A' + 10;
                else
                    return false;
                code = code * (hex ? 16 : 10) + char32_t(d);
                // Testing after every digit keeps the value small enough that the next
                // multiplication cannot overflow 32 bits.
                if (code > 0x10FFFF)
                    return false;
            }
            // Leaves out surrogates, 0xFFFE, 0xFFFF and the control characters below 0x20 other
            // than tab, line feed and carriage return, so "&#0;" is refused.
            const bool legal = code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
                               (code >= 0xE000 && code <= 0xFFFD) || code >= 0x10000;
            if (!legal)
                return false;
            // A code point above 0xFFFF becomes two UTF-16 units here.
            out += QString::fromUcs4(&code, 1);
        } else {
            return false;
        }
        return true;
    }

    bool text() {
        const qsizetype start = m_pos;
        // The end of the run is found before decoding, so a "<" that comes from "&lt;" is text and
        // does not start a tag.
        qsizetype end = m_s.indexOf(u'<', m_pos);
        if (end < 0)
            end = m_s.size();
        const QStringView run = m_s.mid(start, end - start);
        if (run.contains(u"]]>"))
            return false;
        // Text without references goes to the builder as a view, which spares a temporary string.
        if (!run.contains(u'&')) {
            m_builder.addText(run);
            m_pos = end;
            return true;
        }
        QString decoded;
        decoded.reserve(run.size());
        while (m_pos < end) {
            const QChar c = m_s[m_pos];
            if (c == u'&') {
                // reference() looks for its semicolon in the whole document, so the position is
                // also compared with the end of this run.
                if (!reference(decoded) || m_pos > end)
                    return false;
            } else {
                decoded += c;
                ++m_pos;
            }
        }
        m_builder.addText(decoded);
        return true;
    }

    // An attribute value: no "<", references decoded, tabs and line feeds as blanks.
    bool attributeValue(QString& out) {
        if (m_pos >= m_s.size() || (m_s[m_pos] != u'"' && m_s[m_pos] != u'\''))
            return false;
        const QChar quote = m_s[m_pos++];
        while (m_pos < m_s.size() && m_s[m_pos] != quote) {
            const QChar c = m_s[m_pos];
            if (c == u'<')
                return false;
            if (c == u'&') {
                // A decoded character is kept as it is, unlike a literal one: "&#10;" stays a line
                // feed, while a line feed typed in the value becomes a blank.
                if (!reference(out))
                    return false;
                continue;
            }
            out += isSpace(c) ? QChar(u' ') : c;
            ++m_pos;
        }
        if (m_pos >= m_s.size())
            return false;
        ++m_pos;
        return true;
    }

    Result startTag() {
        ++m_pos;
        const QStringView n = name();
        if (n.isEmpty())
            return Result::unsure;
        // The element is opened before its attributes are read because the builder adds them to
        // the top of the stack. If the tag turns out malformed, the whole attempt is dropped with
        // it.
        if (!m_builder.startElement(n))
            return Result::tooDeep;
        // The list and m_value are members so that their memory is reused from tag to tag, which
        // is why both need emptying.
        m_seen.clear();
        for (;;) {
            const qsizetype beforeSpace = m_pos;
            skipSpace();
            if (m_pos >= m_s.size())
                return Result::unsure;
            if (m_s[m_pos] == u'>') {
                ++m_pos;
                return Result::ok;
            }
            if (at(u"/>")) {
                m_pos += 2;
                // Closing at once brings the depth back to 0 for a root written as "<tt/>", and
                // read() then notes the root as done.
                m_builder.endElement();
                return Result::ok;
            }
            if (m_pos == beforeSpace)
                return Result::unsure;  // attributes must be separated by blanks
            const QStringView attributeName = name();
            if (attributeName.isEmpty())
                return Result::unsure;
            for (const QStringView seen : m_seen) {
                if (seen == attributeName)
                    return Result::unsure;  // the same attribute twice
            }
            m_seen.push_back(attributeName);
            skipSpace();
            if (m_pos >= m_s.size() || m_s[m_pos] != u'=')
                return Result::unsure;
            ++m_pos;
            skipSpace();
            m_value.clear();
            if (!attributeValue(m_value))
                return Result::unsure;
            m_builder.addAttribute(attributeName, m_value);
        }
    }

    QStringView m_s;
    qsizetype m_pos = 0;
    XmlTreeBuilder& m_builder;
    std::vector<QStringView> m_seen;
    QString m_value;
};

}  // namespace

QString XmlTree::toDebugString() const {
    QString out;
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        const Node& n = m_nodes[i];
        // "4^1>5+9 p" stands for node 4, an element "p" with parent 1, first child 5 and next
        // sibling 9; a negative number means there is no such node.
        out += QStringLiteral("%1^%2>%3+%4 ").arg(i).arg(n.parent).arg(n.firstChild).arg(n.nextSibling);
        if (n.name < 0) {
            out += QStringLiteral("text[%1]\n").arg(text(int(i)));
            continue;
        }
        out += m_names[size_t(n.name)];
        // The two-argument form of arg() replaces both places in one go, so a "%2" inside a name
        // is not taken for a place to fill.
        for (int a = n.firstAttribute; a < n.firstAttribute + n.attributeCount; ++a)
            out += QStringLiteral(" %1=[%2]")
                       .arg(m_names[size_t(m_attributes[size_t(a)].name)], valueOf(m_attributes[size_t(a)]));
        out += u'\n';
    }
    return out;
}

XmlTree::DirectResult XmlTree::parseDirect(QStringView text) {
    clear(text.size());
    XmlTreeBuilder builder(*this);
    // Without carriage returns the text is read in place, with no copy.
    if (!text.contains(u'\r'))
        return DirectReader(text, builder).read();
    // Line ends are read as line feeds ("\r\n" and a lone "\r"), before anything else.
    QString normalized = text.toString();
    // The pairs go first; replacing single carriage returns before them would turn one line end
    // into two line feeds. A "&#13;" is untouched, since references are decoded later.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(u'\r', u'\n');
    // The reader holds views into `normalized`, which lives until read() returns; the tree has its
    // own copies by then.
    return DirectReader(normalized, builder).read();
}

}  // namespace vestrel
