/*
 * Matches the whole text against one pattern, then lets QDate and QTime reject impossible days and
 * times before an offset is applied.
 */
#include "core/date_time_utils.h"

#include <QRegularExpression>

namespace vestrel {

std::optional<QDateTime> parseIsoDateTime(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([+-]?\d{4,6})-(\d\d)-(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)?)"
                       R"(\s*(?:([Zz])|([+-])(\d\d)(?::?(\d\d))?)?$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    int msec = 0;
    // Padding makes short fractions read as milliseconds: "5" becomes "500", while "1234567" is
    // cut to "123".
    if (m.hasCaptured(7))
        msec = (m.captured(7) + QStringLiteral("00")).left(3).toInt();
    // Groups that did not match convert to 0, so a bare date means midnight.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), msec);
    if (!time.isValid())
        return std::nullopt;
    if (m.hasCaptured(8) || m.hasCaptured(9)) {
        int offsetSeconds = 0;
        if (m.hasCaptured(9)) {
            const int hours = m.captured(10).toInt();
            const int minutes = m.captured(11).toInt();
            if (hours > 23 || minutes > 59)
                return std::nullopt;
            offsetSeconds = (hours * 60 + minutes) * 60 * (m.captured(9) == QLatin1String("-") ? -1 : 1);
        }
        // The offset is how far local time is ahead of UTC, hence subtracted: 09:05+08:00 gives
        // 01:05 UTC.
        return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
    }
    return QDateTime(date, time, Qt::LocalTime);
}

}  // namespace vestrel
