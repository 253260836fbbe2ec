#pragma once
// Centred messages: short outcomes shown in the middle of the window that disappear by
// themselves. Any code may call showCenterMessage; the overlay that draws the box
// listens to `centerMessages().shown`. Messages within two seconds of the last one that
// passed are dropped.

#include <QDateTime>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

namespace vestrel {

class CenterMessages : public QObject {
    Q_OBJECT
public:
    // Messages closer than this to the last one shown are dropped.
    static inline std::chrono::milliseconds throttle{2000};

    // When the last message passed the throttle; none before the first.
    std::optional<QDateTime> lastCenterMessageTime;

signals:
    // A message to show for `durationMs`.
    void shown(const QString& text, int durationMs);
};

CenterMessages& centerMessages();

// Shows `text` for `durationMs`, unless a message was shown less than `throttle` ago.
// Returns at once.
void showCenterMessage(const QString& text, int durationMs = 2000);

}  // namespace vestrel
