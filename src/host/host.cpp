#include "host.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QQuickView>

namespace vestrel {

struct Host::Private {
    std::unique_ptr<QQuickView> window;
    QLibrary library;
};

Host::Host() : d(std::make_unique<Private>()) {}

Host::~Host() = default;

QQuickView* Host::mainWindow() const { return d->window.get(); }

QString Host::defaultLibraryPath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libApp.so"));
}

bool Host::start(QString* error, const QString& libraryPath) {
    d->window = std::make_unique<QQuickView>();
    d->window->setFlag(Qt::FramelessWindowHint, true);
    d->window->setResizeMode(QQuickView::SizeRootObjectToView);
    d->window->setColor(Qt::transparent);

    m_context.apiVersion = kHostApiVersion;
    m_context.mainWindow = d->window.get();
    m_context.engine = d->window->engine();
    const QString menuChannel = QStringLiteral("com.orvane.menu");
    m_context.channels.insert(menuChannel, std::make_shared<MethodChannel>(menuChannel));

    d->library.setFileName(libraryPath.isEmpty() ? defaultLibraryPath() : libraryPath);
    if (!d->library.load()) {
        if (error)
            *error = d->library.errorString();
        return false;
    }
    auto entry = reinterpret_cast<AppEntryPoint>(d->library.resolve(kAppEntrySymbol));
    if (!entry) {
        if (error)
            *error = QStringLiteral("App has no entry point: ") + d->library.errorString();
        return false;
    }
    const int rc = entry(&m_context);
    if (rc != 0) {
        if (error)
            *error = QStringLiteral("App entry point failed with code %1").arg(rc);
        return false;
    }
    return true;
}

}  // namespace vestrel
