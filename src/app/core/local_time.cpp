/*
 * Passes whole seconds to localtime_r and attaches the offset it reports to the unchanged
 * milliseconds.
 */
#include "core/local_time.h"

#include <ctime>

namespace vestrel {

QDateTime localDateTime(qint64 ms) {
    // Rounds down before 1970 too: -1 ms gives second -1.
    const qint64 secs = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    const time_t t = time_t(secs);
    struct tm local {};
    if (!localtime_r(&t, &local))
        return QDateTime::fromMSecsSinceEpoch(ms);
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, int(local.tm_gmtoff));
}

}  // namespace vestrel
