#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace vestrel {

// Reads the ISO-8601 date-times that servers send: a date ("2024-03-07"), optionally "T"
// (or a blank) and a time ("09:05", "09:05:01", "09:05:01.1234567"), optionally "Z" or an
// offset ("+08:00", "+0800", "+08"). A text with "Z" or an offset gives that instant in
// UTC; one without gives a local date-time. The fraction is kept to the millisecond
// (further digits dropped). None when the text is not such a date-time or names a day or
// time that does not exist.
std::optional<QDateTime> parseIsoDateTime(const QString& text);

}  // namespace vestrel
