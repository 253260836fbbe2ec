// App's entry point, called by the host once its window and QML engine exist.

#include "host_api.h"
#include "core/logger.h"
#include "service_wiring.h"
#include "shell/l10n.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QUrl>

#define VESTREL_EXPORT extern "C" __attribute__((visibility("default")))

VESTREL_EXPORT int vestrel_app_main(vestrel::HostContext* context) {
    using namespace vestrel;
    if (!context || context->apiVersion != kHostApiVersion || !context->mainWindow)
        return 2;

    logger().initSync();
    connectServices();
    L10n::registerQmlType();

    QQuickView* window = context->mainWindow;
    // The module's QML files live in App's resources; Qt 6.4 does not look there itself.
    window->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    window->setTitle(QStringLiteral("Vestrel"));
    window->setMinimumSize(QSize(1050, 700));
    window->resize(1050, 700);
    window->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Vestrel/qml/Main.qml")));
    if (window->status() == QQuickView::Error)
        return 3;
    // Until the close action of the window exists, closing the window ends the run.
    QObject::connect(window, &QQuickView::visibleChanged, window, [](bool visible) {
        if (!visible)
            QGuiApplication::quit();
    });
    window->show();
    return 0;
}
