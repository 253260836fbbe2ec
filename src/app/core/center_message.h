#pragma once
// Centred messages and the loading overlay: short outcomes shown in the middle of the
// window that disappear by themselves, and a modal spinner over the window while a long
// operation runs. Any code may call these; the overlay that draws them (shell) listens to
// `centerMessages()`. Messages within two seconds of the last one that passed are dropped.

#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

namespace vestrel {

class CenterMessages : public QObject {
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;
    static_assert(Clock::is_steady);

    // Messages closer than this to the last one shown are dropped.
    static inline std::chrono::milliseconds throttle{2000};
    // The clock of the throttle: monotonic, so a wall clock set backwards never silences
    // every later message. Tests replace it.
    static inline Clock::time_point (*now)() = &Clock::now;

    // When the last message passed the throttle; none before the first.
    std::optional<Clock::time_point> lastCenterMessageTime;

    // How many callers hold the loading overlay up; it shows while this is above 0.
    int loadingCount() const { return m_loadingCount; }
    bool isLoading() const { return m_loadingCount > 0; }

    void showLoading();
    void removeLoading();

signals:
    // A message to show for `durationMs`.
    void shown(const QString& text, int durationMs);
    // The loading overlay went up (true) or down (false).
    void loadingChanged(bool loading);

private:
    int m_loadingCount = 0;
};

CenterMessages& centerMessages();

// Shows `text` for `durationMs`, unless a message was shown less than `throttle` ago; a
// dropped message is neither queued nor logged. Returns at once.
void showCenterMessage(const QString& text, int durationMs = 2000);

// Puts the loading overlay up. Every call is paired with one removeCenterLoading on every
// path (use CenterLoadingScope); calls nest, and the overlay goes down when the last
// holder removes it.
void showCenterLoading();
// Takes one hold of the loading overlay away; without one it does nothing.
void removeCenterLoading();

// Holds the loading overlay up for as long as it lives, whatever way its scope ends
// (return, co_return, exception).
class CenterLoadingScope {
public:
    CenterLoadingScope() { showCenterLoading(); }
    ~CenterLoadingScope() { removeCenterLoading(); }
    CenterLoadingScope(const CenterLoadingScope&) = delete;
    CenterLoadingScope& operator=(const CenterLoadingScope&) = delete;
};

}  // namespace vestrel
