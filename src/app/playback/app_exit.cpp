/*
 * Ends a run by taking the window hooks, engine and library through one fixed sequence before the
 * event loop is told to stop.
 */
#include "playback/app_exit.h"

#include "core/logger.h"
#include "library/library.h"
#include "library/library_services.h"
#include "playback/playback_engine.h"
#include "playback/playback_hooks.h"

#include <QCoreApplication>

namespace vestrel {

void exitApp() {
    finishRun(audioHandler());
    QCoreApplication::exit(0);
}

void finishRun(PlaybackEngine& engine) {
    logger().output(QStringLiteral("Exit"));
    callService(playbackHooks().keepWindowGeometry);
    engine.shutdown();
    // The local shared_ptr keeps the library alive while its jobs finish.
    if (const std::shared_ptr<Library> library = currentLibrary())
        library->db.connection().finishPostedJobs();
    callService(playbackHooks().releaseInstanceLock);
}

}  // namespace vestrel
