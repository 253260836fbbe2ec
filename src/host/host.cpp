/*
 * Brings the program up in a fixed order: window and engine, context, plug-ins, then the App
 * library, whose entry point receives the context. Each stage builds on what the earlier ones left
 * in Private or in the context. A missing or unloadable library, a missing entry symbol or a
 * non-zero start code ends start() with a message.
 */
#include "host.h"

#include "plugin_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QQuickView>

namespace vestrel {

struct Host::Private {
    std::unique_ptr<QQuickView> window;
    std::unique_ptr<PluginRegistry> plugins;  // after the window: the plug-ins go first
    // QLibrary's destructor does not unload, so App's code stays mapped after this struct is gone.
    QLibrary library;
};

Host::Host() : d(std::make_unique<Private>()) {}

// Defined here because unique_ptr needs the complete Private to delete it.
Host::~Host() = default;

QQuickView* Host::mainWindow() const { return d->window.get(); }

PluginRegistry* Host::plugins() const { return d->plugins.get(); }

QString Host::defaultLibraryPath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libApp.so"));
}

bool Host::start(QString* error, const QString& libraryPath) {
    const auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };

    d->window = std::make_unique<QQuickView>();
    d->window->setFlag(Qt::FramelessWindowHint, true);
    d->window->setResizeMode(QQuickView::SizeRootObjectToView);
    d->window->setColor(Qt::transparent);

    // The plug-ins read the window from the context while they register, so it is filled in first.
    m_context.apiVersion = kHostApiVersion;
    m_context.mainWindow = d->window.get();
    m_context.engine = d->window->engine();
    d->plugins = std::make_unique<PluginRegistry>(m_context);
    registerGeneratedPlugins(*d->plugins);

    const QString path = libraryPath.isEmpty() ? defaultLibraryPath() : libraryPath;
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("the application library %1 is missing; reinstall Vestrel").arg(path));
    d->library.setFileName(path);
    if (!d->library.load()) {
        return fail(QStringLiteral("the application library %1 cannot be loaded (%2); reinstall Vestrel")
                        .arg(path, d->library.errorString()));
    }
    auto entry = reinterpret_cast<AppEntryPoint>(d->library.resolve(kAppEntrySymbol));
    if (!entry) {
        return fail(QStringLiteral("%1 is not a Vestrel application library: it has no %2; reinstall Vestrel")
                        .arg(path, QString::fromLatin1(kAppEntrySymbol)));
    }
    // App receives a pointer into this Host, which must therefore outlive App's use of it.
    const int rc = entry(&m_context);
    if (rc != 0)
        return fail(QStringLiteral("the application library %1 failed to start (code %2)").arg(path).arg(rc));
    return true;
}

}  // namespace vestrel
