#pragma once
// Lengths of the frames' own animations, for QML (`FrameTimings`). Tests shorten them.

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>

#include <chrono>

class QQmlEngine;
class QJSEngine;

namespace vestrel {

class FrameTimings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int portraitSlideMs READ portraitSlideMs CONSTANT)

public:
    // A newly selected page of the phone-style frame slides in this long.
    static inline std::chrono::milliseconds portraitSlideDuration{400};

    static FrameTimings* create(QQmlEngine*, QJSEngine*);
    int portraitSlideMs() const { return int(portraitSlideDuration.count()); }

private:
    FrameTimings() = default;
};

}  // namespace vestrel
