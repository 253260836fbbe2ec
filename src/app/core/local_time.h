#pragma once

#include <QDateTime>

namespace vestrel {

// The local date-time of an instant: the instant with the local UTC offset it has at
// that moment (Qt::OffsetFromUTC). Qt's own local-time conversion re-reads the zone file
// (tzset) on every call, which dominates loops over whole libraries; this asks the C
// library's zone state, read once. Equal to the Qt::LocalTime value of the same instant
// and shown with the same wall time. Safe on any thread.
QDateTime localDateTime(qint64 msecsSinceEpoch);

}  // namespace vestrel
