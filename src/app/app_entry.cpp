// App's entry point, called by the host once its window and QML engine exist.

#include "host_api.h"
#include "core/atomic_file.h"
#include "core/logger.h"
#include "service_wiring.h"
#include "shell/cover_image_provider.h"
#include "shell/gamepad_input_layer.h"
#include "shell/host_context.h"
#include "shell/l10n.h"
#include "shell/my_tray.h"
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
    if (SingleInstance::start() == SingleInstance::Outcome::anotherInstanceRuns) {
        // The running instance shows its window; this process ends with code 0 as soon as
        // the host's event loop runs, without a window of its own.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        return 0;
    }
    connectServices();
    L10n::registerQmlType();
    GamepadInputLayer::registerQmlTypes();
    NativeMenu::setChannel(context->channels.value(QString::fromLatin1(kMenuChannel)));

    QQuickView* window = context->mainWindow;
    registerCoverImageProvider(window->engine());
    // Without SDL or a controller the program runs on; the source logs why.
    auto* gamepad = new SdlGamepadSource(window);
    gamepad->start();
    GamepadInputLayer::setDefaultSource(gamepad);
    window->setTitle(QStringLiteral("Vestrel"));
    window->setMinimumSize(QSize(1050, 700));
    window->resize(1050, 700);
    // Qt 6.4 does not look for modules in the resources by itself; the QML files of module
    // Vestrel in subfolders are found through it.
    window->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    window->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Vestrel/qml/Main.qml")));
    if (window->status() == QQuickView::Error)
        return 3;
    // Until the close action of the window exists, closing the window ends the run.
    QObject::connect(window, &QQuickView::visibleChanged, window, [](bool visible) {
        if (!visible) {
            SingleInstance::end();
            QGuiApplication::quit();
        }
    });
    window->show();

    TrayActions& tray = trayActions();
    tray.showWindow = [] { showMainWindow(false); };
    // Until the exit path of the playback engine exists, Exit releases the lock and quits.
    tray.exitApp = [] {
        SingleInstance::end();
        QGuiApplication::quit();
    };
    MyTray::instance()._setupTray();
    return 0;
}
