/*
 * Gives QML one process-wide instance; C++ ownership keeps the engine from deleting the static
 * object.
 */
#include "views/frames/frame_timings.h"

#include <QJSEngine>

namespace vestrel {

FrameTimings* FrameTimings::create(QQmlEngine*, QJSEngine*) {
    static auto* timings = new FrameTimings();
    QJSEngine::setObjectOwnership(timings, QJSEngine::CppOwnership);
    return timings;
}

}  // namespace vestrel
