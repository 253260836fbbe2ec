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
#include "shell/l10n.h"
#include "shell/main_window.h"
#include "shell/my_window_listener.h"
#include "shell/native_menu.h"
#include "shell/sdl_gamepad_source.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QUrl>

#define VESTREL_EXPORT extern "C" __attribute__((visibility("default")))

VESTREL_EXPORT int vestrel_app_main(vestrel::HostContext* context) {
    using namespace vestrel;
    if (!context || context->apiVersion != kHostApiVersion || !context->mainWindow)
        return 2;

    makeAppSupportDirPrivate();  // before the first file is written
    logger().initSync();
    // Desktops match the window and the media controls to "vestrel.desktop" by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("vestrel"));
    connectServices();
    PlaybackHooks& playback = playbackHooks();
    playback.showWindow = [context] {
        if (context->application)
            context->application->applicationShouldHandleReopen();
        context->mainWindow->raise();
        context->mainWindow->requestActivate();
    };
    // The single-instance guard fills playback.releaseInstanceLock when it exists.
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
    if (MyWindowListener* listener = myWindowListener())
        listener->exitApp = [] { exitApp(); };
    return 0;
}
