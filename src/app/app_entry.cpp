// App's entry point, called by the host once its window and QML engine exist.

#include "host_api.h"
#include "core/atomic_file.h"
#include "core/logger.h"
#include "playback/app_exit.h"
#include "playback/keyboard_handler.h"
#include "playback/my_audio_handler.h"
#include "playback/now_playing_service.h"
#include "playback/playback_hooks.h"
#include "service_wiring.h"
#include "shell/cover_image_provider.h"
#include "shell/gamepad_input_layer.h"
#include "shell/host_context.h"
#include "shell/l10n.h"
#include "shell/main_window.h"
#include "shell/my_tray.h"
#include "shell/my_window_listener.h"
#include "shell/native_menu.h"
#include "shell/sdl_gamepad_source.h"
#include "shell/single_instance.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QUrl>

#define VESTREL_EXPORT extern "C" __attribute__((visibility("default")))

VESTREL_EXPORT int vestrel_app_main(vestrel::HostContext* context) {
    using namespace vestrel;
    if (!context || context->apiVersion != kHostApiVersion || !context->mainWindow)
        return 2;

    setHostContext(context);
    makeAppSupportDirPrivate();  // before the first file is written
    logger().initSync();
    // Desktops match the window and the media controls to "vestrel.desktop" by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("vestrel"));
    if (SingleInstance::start() == SingleInstance::Outcome::anotherInstanceRuns) {
        // The running instance shows its window; this process ends with code 0 as soon as
        // the host's event loop runs, without a window of its own.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        return 0;
    }
    connectServices();
    PlaybackHooks& playback = playbackHooks();
    playback.showWindow = [] { showMainWindow(true); };
    playback.releaseInstanceLock = [] { SingleInstance::end(); };
    initAudioService();
    keyboardInit();
    L10n::registerQmlType();
    MyAudioHandler::registerQmlType();
    GamepadInputLayer::registerQmlTypes();
    NativeMenu::setChannel(context->channels.value(QString::fromLatin1(kMenuChannel)));

    QQuickView* window = context->mainWindow;
    registerCoverImageProvider(window->engine());
    // Without SDL or a controller the program runs on; the source logs why.
    auto* gamepad = new SdlGamepadSource(window);
    gamepad->start();
    GamepadInputLayer::setDefaultSource(gamepad);
    // Qt 6.4 does not look for modules in the resources by itself; the QML files of module
    // Vestrel in subfolders are found through it.
    window->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    window->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Vestrel/qml/Main.qml")));
    if (window->status() == QQuickView::Error)
        return 3;
    // Title, geometry, limits and the close action; shows the window.
    setupWindow(window);

    // The window's close action, the tray and the desktop's Quit end the run alike.
    if (MyWindowListener* listener = myWindowListener()) {
        listener->exitApp = [] { exitApp(); };
        // Without a tray to bring it back, a closed window is minimised instead of hidden.
        listener->canShowFromTray = [] { return MyTray::instance().canShowWindow(); };
    }
    TrayActions& tray = trayActions();
    tray.showWindow = [] { showMainWindow(false); };
    tray.skipToPrevious = [] { audioHandler().skipToPrevious(); };
    tray.togglePlay = [] { audioHandler().togglePlay(); };
    tray.skipToNext = [] { audioHandler().skipToNext(); };
    tray.exitApp = [] { exitApp(); };
    MyTray::instance()._setupTray();
    return 0;
}
