/*
 * Writes JSON objects in the order the caller gives and reads back the key order of existing text,
 * since QJsonObject sorts its keys. Writing joins members that are already encoded. Reading scans
 * the bytes with one index that the skip helpers advance, and leaves only the decoding of keys to
 * Qt.
 */
#include "core/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>

namespace vestrel {

QByteArray encodeJsonValue(const QJsonValue& value) {
    // Qt only encodes whole documents: wrap the value in an array and drop the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

QByteArray encodeJsonReal(double value) {
    if (!std::isfinite(value))
        return QByteArrayLiteral("0.0");
    // Shortest digits that read back as the same double; a whole number such as 3 then gains ".0",
    // so it stays recognisable as a real.
    QByteArray text = QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains('.') && !text.contains('e') && !text.contains('n') && !text.contains('i'))
        text += ".0";
    return text;
}

QByteArray encodeOrderedObject(const QList<OrderedJsonMember>& members) {
    QByteArray out = "{";
    bool first = true;
    for (const auto& [key, value] : members) {
        if (!first)
            out += ',';
        first = false;
        out += encodeJsonValue(key);
        out += ':';
        // Inserted as it is, so the value must already be valid JSON; repeated keys are written
        // repeatedly.
        out += value;
    }
    out += '}';
    return out;
}

namespace {

void skipSpace(const QByteArray& text, qsizetype& i) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
}

// Moves past a string whose opening quote is at i; returns the raw token, quotes included.
QByteArray skipString(const QByteArray& text, qsizetype& i) {
    const qsizetype start = i++;
    // A backslash takes the next character with it, so an escaped quote does not end the string.
    // On unterminated text i can pass the end, which is why callers test i >= size.
    while (i < text.size() && text[i] != '"')
        i += text[i] == '\\' ? 2 : 1;
    ++i;
    return text.mid(start, i - start);
}

// Moves past one value of any kind; stops at the ',' or '}' that ends it.
void skipValue(const QByteArray& text, qsizetype& i) {
    int depth = 0;
    while (i < text.size()) {
        const char c = text[i];
        // Strings are skipped whole, so brackets and commas inside them do not count.
        if (c == '"') {
            skipString(text, i);
            continue;
        }
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth == 0)
                return;
            --depth;
        } else if (c == ',' && depth == 0) {
            return;
        }
        ++i;
    }
}

}  // namespace

// Lists top-level keys only: {"b":[1,2],"a":3} gives b, a. Malformed text yields the keys found
// before the break, and a repeated key keeps its first place.
QStringList orderedObjectKeys(const QByteArray& json) {
    QStringList keys;
    qsizetype i = 0;
    skipSpace(json, i);
    if (i >= json.size() || json[i] != '{')
        return keys;
    ++i;
    while (true) {
        skipSpace(json, i);
        if (i >= json.size() || json[i] != '"')
            return keys;
        const QByteArray token = skipString(json, i);
        // Decoding through Qt resolves escapes, so differently escaped spellings of a key compare
        // equal.
        const QString key = QJsonDocument::fromJson("[" + token + "]").array().at(0).toString();
        if (!keys.contains(key))
            keys << key;
        skipSpace(json, i);
        if (i >= json.size() || json[i] != ':')
            return keys;
        ++i;
        skipValue(json, i);
        if (i >= json.size() || json[i] != ',')
            return keys;
        ++i;
    }
}

}  // namespace vestrel
