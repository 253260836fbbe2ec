#pragma once
// JSON objects whose keys keep their order. QJsonObject sorts its keys, but several of our
// files list their keys in a fixed or insertion order, so they are written and read here.

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace vestrel {

// One member of an ordered object: the key and its value already encoded as JSON text.
using OrderedJsonMember = std::pair<QString, QByteArray>;

// Compact JSON text of one value ("null", "true", "\"text\"", "[1,2]", ...).
QByteArray encodeJsonValue(const QJsonValue& value);
// A real number that always reads back as one: 0 is written "0.0", 1.5 "1.5".
QByteArray encodeJsonReal(double value);
// Compact JSON text of an object with the members in the given order.
QByteArray encodeOrderedObject(const QList<OrderedJsonMember>& members);

// The keys of a JSON object text in the order they appear, each once. `json` must already
// be known to hold a valid object; anything else gives an empty list.
QStringList orderedObjectKeys(const QByteArray& json);

}  // namespace vestrel
