/*
 * Fills the read-only rows of the dialog and works out where a scroll step ends. songSet() refills
 * the cached texts, and rows() wraps that cache for QML without going back to the song.
 */
#include "views/songs/song_info_controller.h"

#include <QVariantMap>

#include <algorithm>

namespace vestrel {

QVariantList SongInfoController::rows() const {
    QVariantList rows;
    for (const SongInfoRow& row : m_texts.rows)
        rows.append(QVariantMap{{QStringLiteral("key"), row.key}, {QStringLiteral("value"), row.value}});
    return rows;
}

qreal SongInfoController::scrollTarget(qreal offset, const QString& direction, qreal minimum, qreal maximum) {
    qreal target = offset;
    if (direction == QLatin1String("up"))
        target = offset - scrollStep;
    else if (direction == QLatin1String("down"))
        target = offset + scrollStep;
    else
        return offset;
    // The upper bound is raised to at least minimum because std::clamp needs ordered bounds: with
    // minimum 0 and maximum -50 the step ends at 0.
    return std::clamp(target, minimum, std::max(minimum, maximum));
}

void SongInfoController::songSet() { m_texts = song() ? songInfoTexts(*song()) : SongInfoTexts{}; }

}  // namespace vestrel
