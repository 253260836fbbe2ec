// App's entry point, called by the host once its window and QML engine exist.

#include "collections/library_loader.h"
#include "core/app_globals.h"
#include "core/atomic_file.h"
#include "core/logger.h"
#include "host_api.h"
#include "library/library.h"
#include "playback/app_exit.h"
#include "playback/keyboard_handler.h"
#include "playback/mpv_player.h"
#include "playback/now_playing_service.h"
#include "playback/playback_engine.h"
#include "playback/playback_hooks.h"
#include "service_wiring.h"
#include "shell/app_font.h"
#include "shell/cover_image_provider.h"
#include "shell/display_loss.h"
#include "shell/gamepad_input_layer.h"
#include "shell/host_context.h"
#include "shell/l10n.h"
#include "shell/layers_manager.h"
#include "shell/license_registry.h"
#include "shell/main_window.h"
#include "shell/native_menu.h"
#include "shell/quit_signals.h"
#include "shell/sdl_gamepad_source.h"
#include "shell/single_instance.h"
#include "shell/start_up.h"
#include "shell/tray_icon.h"
#include "shell/window_geometry_store.h"
#include "views/sources/connect_client_controller.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QTimer>
#include <QUrl>

#include <malloc.h>

#define VESTREL_EXPORT extern "C" __attribute__((visibility("default")))

namespace vestrel {
namespace {

// A window that draws no frame (minimised from the start, say) still loads its library
// after this long.
constexpr std::chrono::milliseconds kFirstFrameTimeout{3000};

void fillTrayActions(Services& services) {
    TrayActions& tray = trayActions();
    tray.showWindow = [] { showMainWindow(false); };
    tray.skipToPrevious = [&services] { services.engine().skipToPrevious(); };
    tray.togglePlay = [&services] { services.engine().togglePlay(); };
    tray.skipToNext = [&services] { services.engine().skipToNext(); };
    // The window's close action, the tray and the desktop's Quit end the run alike.
    tray.exitApp = [] { exitApp(); };
}

bool startRootView(QQuickView* window) {
    registerCoverImageProvider(window->engine());
    // Without SDL or a controller the program runs on; the source logs why. SDL's look for
    // controllers takes longer than a frame: the source starts after the first frame.
    GamepadInputLayer::setDefaultSource(new SdlGamepadSource(window));
    // Qt 6.4 does not look for modules in the resources by itself; the QML files of module
    // Vestrel in subfolders are found through it.
    window->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    window->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Vestrel/qml/Main.qml")));
    return window->status() != QQuickView::Error;
}

QCoro::Task<> loadLibrary(Services& services) {
    QElapsedTimer clock;
    clock.start();
    // The songs show as soon as the library has read them; the index, the history and the
    // playlists follow.
    if (const std::shared_ptr<Library> current = currentLibrary()) {
        Library* shown = current.get();
        auto* watch = new QObject(shown);
        QObject::connect(&shown->updateNotifier, &ValueNotifier::changed, watch, [shown, watch, clock] {
            if (!shown->isSynced)
                return;
            logger().output(
                QStringLiteral("Songs shown: %1 in %2 ms").arg(shown->songList.size()).arg(clock.elapsed()));
            watch->deleteLater();
        });
    }
    co_await LibraryLoader::load();
    askForPasswordNotKept(services);  // started without waiting: the dialog stays until answered
    // Loading builds and drops many short-lived rows and strings on two threads; the freed
    // memory goes back to the system instead of staying with the process.
    malloc_trim(0);
    const std::shared_ptr<Library> current = currentLibrary();
    logger().output(QStringLiteral("Library loaded with %1 songs in %2 ms")
                        .arg(current ? current->songList.size() : 0)
                        .arg(clock.elapsed()));
}

StartUpSteps startUpSteps(HostContext* context) {
    QQuickView* window = context->mainWindow;
    StartUpSteps steps;
    steps.readViewMode = [] {
        makeAppSupportDirPrivate();  // before the first file is written
        StartUp::readViewMode(appSupportDir());
    };
    steps.openLog = [] {
        logger().initSync();
        // Desktops match the window and the media controls to "vestrel.desktop" by this name.
        QGuiApplication::setDesktopFileName(QStringLiteral("vestrel"));
    };
    steps.singleInstance = [] {
        if (SingleInstance::start() == SingleInstance::Outcome::anotherInstanceRuns)
            return false;
        removeStaleTemporaries();  // alone now: no other process is writing them
        // A lost display ends the run as Quit does: the window's geometry, the engine's
        // state, the database, then the lock.
        endRunOnDisplayLoss([] { finishRun(audioHandler()); });
        // The system's stop signals leave as Quit does.
        quitOnSignals([] { exitApp(); });
        return true;
    };
    steps.connectServices = [context, window] {
        connectServices();
        // The one services object: every screen of the window's engine reaches it.
        auto* services = new Services(processServiceParts(), window->engine());
        services->attachTo(*window->engine());
        PlaybackHooks& playback = playbackHooks();
        playback.showWindow = [] { showMainWindow(true); };
        playback.releaseInstanceLock = [] { SingleInstance::end(); };
        NativeMenu::setChannel(context->channels.value(QString::fromLatin1(kMenuChannel)));
    };
    steps.keyboardInit = [] { keyboardInit(); };
    steps.setupWindow = [window] {
        // Title, geometry, limits and the close action; shows the window.
        setupWindow(window);
        if (WindowGeometryStore* listener = windowGeometryStore()) {
            // Every way out (the close action, the tray, the desktop's Quit, a lost display)
            // runs finishRun, which writes a geometry change still waiting before anything
            // else ends.
            playbackHooks().keepWindowGeometry = [listener] { listener->flushPendingSave(); };
            listener->exitApp = [] { exitApp(); };
            // Without a tray to bring it back, a closed window is minimised instead of hidden.
            listener->canShowFromTray = [] { return TrayIcon::instance().canShowWindow(); };
        }
    };
    steps.setupTray = [window] {
        fillTrayActions(*Services::of(window->engine()));
        TrayIcon::instance().setUpTray();
    };
    steps.registerLicenses = [] { LicenseRegistry::registerLicenses(); };
    // The engine and its place in the desktop's media controls.
    steps.initAudioService = [] { initAudioService(); };
    steps.loaderInit = []() -> QCoro::Task<> {
        co_await LibraryLoader::init();
        // The settings and the imported fonts are read: the texts take the chosen font.
        followFontFamily();
    };
    // No glass effects to compile ahead on this platform.
    steps.switchRootLayer = [] { layersManager().switchRootLayer(sidebarDefaultItemNotifier().value()); };
    steps.startRootView = [window] { return startRootView(window); };
    steps.log = [](const QString& line) { logger().output(line); };
    steps.afterFirstFrame = [window](std::function<void()> then) {
        auto once = std::make_shared<std::function<void()>>(std::move(then));
        const auto fire = [once] {
            if (!*once)
                return;
            const std::function<void()> run = std::exchange(*once, {});
            logger().output(QStringLiteral("First frame"));
            NativeMenu::initIcons();
            run();
        };
        QObject::connect(window, &QQuickWindow::frameSwapped, window, fire, Qt::SingleShotConnection);
        QTimer::singleShot(kFirstFrameTimeout, window, fire);
    };
    steps.loadLibrary = [window]() -> QCoro::Task<> {
        co_await loadLibrary(*Services::of(window->engine()));
        // libmpv loads on a worker once the library is read (its loading would hold up the
        // database's own), ready for the first song. SDL's look for controllers holds the
        // UI thread longer than a frame: it waits until the songs are listed too.
        preloadMediaEngine();
        if (auto* gamepad = window->findChild<SdlGamepadSource*>())
            gamepad->start();
    };
    steps.viewMode = [] { return viewModeNotifier().value(); };
    steps.isFirstLaunch = [] { return isFirstLaunch(); };
    return steps;
}

// Ends the host's event loop with `code` once it runs (start-up may stop before it does).
void exitSoon(int code) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

QCoro::Task<> startApp(HostContext* context) {
    StartUpSteps steps = startUpSteps(context);
    const StartUp::Outcome outcome = co_await StartUp::run(std::move(steps));
    if (outcome == StartUp::Outcome::anotherInstanceRuns) {
        // The running instance shows its window; this process ends with code 0 without a
        // window of its own.
        exitSoon(0);
    } else if (outcome == StartUp::Outcome::rootViewFailed) {
        logger().output(QStringLiteral("The main view could not be built"));
        SingleInstance::end();
        exitSoon(3);
    }
}

}  // namespace
}  // namespace vestrel

VESTREL_EXPORT int vestrel_app_main(vestrel::HostContext* context) {
    using namespace vestrel;
    if (!context || context->apiVersion != kHostApiVersion || !context->mainWindow)
        return 2;
    setHostContext(context);
    // Runs on from the host's event loop once the stores are read; the library loads after
    // the first frame.
    startApp(context);
    return 0;
}
