// App's entry point, called by the host once its window and QML engine exist.

#include "host_api.h"
#include "core/logger.h"
#include "service_wiring.h"
#include "shell/l10n.h"
#include "shell/main_window.h"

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
    window->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Vestrel/qml/Main.qml")));
    if (window->status() == QQuickView::Error)
        return 3;
    setupWindow(window);
    return 0;
}
