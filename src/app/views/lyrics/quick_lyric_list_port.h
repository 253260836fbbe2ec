#pragma once
// The lyric follow logic's view of a Qt Quick ListView: visible delegates from the
// list's own index lookup, jumps through positionViewAtIndex, and scrolls as animations of
// its content position kept within the list's limits.

#include "views/lyrics/lyric_list_port.h"

#include <QEasingCurve>
#include <QPointer>
#include <QPropertyAnimation>
#include <QQuickItem>

#include <chrono>

namespace vestrel {

class QuickLyricListPort : public LyricListPort {
public:
    static inline std::chrono::milliseconds scrollDuration{600};

    explicit QuickLyricListPort(QQuickItem* listView);
    ~QuickLyricListPort() override;

    bool attached() const override;
    std::vector<VisibleLyricItem> visibleItems() const override;
    void jumpTo(int item, double alignment) override;
    void scrollTo(int item, double alignment) override;
    void animateOffset(double pixels, long long microseconds) override;

private:
    QQuickItem* itemAt(int index) const;
    int indexAt(double contentY) const;
    double contentY() const;
    double clampContentY(double y) const;
    // Lays the list out at the item and returns the content position that puts it at
    // `alignment`, or the current one when the item does not exist.
    double targetFor(int item, double alignment);
    void animate(double to, int durationMs, QEasingCurve::Type curve);

    QPointer<QQuickItem> m_list;
    QPropertyAnimation m_animation;
    int m_correctItem = -1;
    double m_correctAlignment = 0;
};

}  // namespace vestrel
