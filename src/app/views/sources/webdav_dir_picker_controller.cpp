/*
 * Lists one directory of the WebDAV share at a time and moves between them by path. Each move goes
 * through loadDirectories, which replaces path and list together once the answer is there, so the
 * view does not see a new path with old entries.
 */
#include "views/sources/webdav_dir_picker_controller.h"

#include "sources/web_dav_client.h"

#include <QPointer>

namespace vestrel {

WebdavDirPickerController::WebdavDirPickerController(QObject* parent) : QObject(parent) {}

WebdavDirPickerController::WebdavDirPickerController(Services& services, QObject* parent)
    : QObject(parent), ServicesReceiver(services) {}

void WebdavDirPickerController::componentComplete() {
    ServicesReceiver::componentComplete();
    loadDirectories(QStringLiteral("/"));
}

QCoro::Task<> WebdavDirPickerController::loadDirectories(QString path) {
    QPointer<WebdavDirPickerController> self(this);
    Services& services = this->services();
    m_loading = true;
    emit changed();
    QStringList directories = co_await listDirectories(services, path);
    if (!self)
        co_return;
    m_loading = false;
    m_currentPath = std::move(path);
    m_directories = std::move(directories);
    emit changed();
}

QCoro::Task<QStringList> WebdavDirPickerController::listDirectories(Services& services, QString path) {
    const std::shared_ptr<WebDavClient> client = services.webDavClient();
    if (!client)
        co_return QStringList();
    // A client that signs in lazily has its session afterwards; the answer does not matter.
    co_await client->ping();
    const QList<WebDavFile> entries = co_await client->list(path);
    // Entry paths start with the client's initial path, which is cut off by length: with /dav,
    // four characters, /dav/Music/ becomes /Music/.
    const qsizetype prefix = client->initialPath().size();
    QStringList directories;
    for (const WebDavFile& entry : entries) {
        if (entry.isDir)
            directories.append(entry.path.mid(prefix));
    }
    co_return directories;
}

QString WebdavDirPickerController::baseNameOf(const QString& path) {
    QString trimmed = path;
    if (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    // Both "/" and an empty path end up empty here and name the top.
    if (trimmed.isEmpty())
        return QStringLiteral("/");
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

QString WebdavDirPickerController::parentOf(const QString& path) {
    QString trimmed = path;
    if (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    // Without a separator lastIndexOf gives -1, and left(-1) would return the whole text; the
    // lower bound of 0 makes it empty, so "Music" has the parent "/".
    const QString parent = trimmed.left(std::max<qsizetype>(trimmed.lastIndexOf(QLatin1Char('/')), 0));
    return parent.isEmpty() ? QStringLiteral("/") : parent;
}

void WebdavDirPickerController::open(const QString& path) { loadDirectories(path); }

void WebdavDirPickerController::goBack() {
    if (canGoBack())
        loadDirectories(parentOf(m_currentPath));
}

}  // namespace vestrel
