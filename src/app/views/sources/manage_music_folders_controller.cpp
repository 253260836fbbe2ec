/*
 * Edits a private copy of the library's folder paths and hands it back either at once or on
 * confirmation. Every add or remove ends in changed(), which counts the edit, passes the list on
 * when the first-launch flag is set, and then notifies the view. Otherwise the list and the scan
 * switch stay here until confirmAction compares and applies them and starts a synchronisation if
 * something differed. The WebDAV additions first check the client, then let the user pick a
 * directory, then join the same path as local ones. After each wait the controller may be gone, so
 * a guarded pointer is tested before members are used.
 */
#include "views/sources/manage_music_folders_controller.h"

#include "collections/library_loader.h"
#include "core/app_globals.h"
#include "core/app_localizations.h"
#include "core/center_message.h"
#include "library/library.h"
#include "settings/client_factories.h"
#include "settings/folder_scan_setting.h"
#include "settings/setting.h"
#include "sources/web_dav_client.h"
#include "views/sources/connect_client_controller.h"
#include "views/view_dialogs.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QtConcurrent>

namespace vestrel {

namespace {

// How deep the listing of a local folder goes at most.
constexpr int kMaxListingDepth = 128;

const QString kPleaseConnectToWebDav = QStringLiteral("Please connect to WebDAV first");

}  // namespace

QStringList listLocalSubdirectories(const QString& root) {
    QStringList result;
    QSet<QString> visited;  // the real paths of the directories listed so far
    struct Pending {
        QString path;
        int depth;
    };
    // An explicit stack replaces recursion. For a root holding a and b, where a holds a1, b is
    // pushed before a, so a is taken first, then a1, then b, and the result is a, a1, b.
    QList<Pending> stack{{root, 0}};
    while (!stack.isEmpty()) {
        const Pending current = stack.takeLast();
        // The canonical path resolves links, so a link back to the root has the root's own path
        // and is skipped as visited. It is empty for a broken link or a path that no longer
        // exists. The result keeps the path as reached, not the resolved one.
        const QString target = QFileInfo(current.path).canonicalFilePath();
        if (target.isEmpty() || visited.contains(target))
            continue;
        visited.insert(target);
        if (current.depth > 0)
            result.append(current.path);
        // A directory at depth 128 is itself in the result, but its children are not looked at.
        if (current.depth >= kMaxListingDepth)
            continue;
        const QFileInfoList children =
            QDir(current.path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        // Pushed last to first, so that the first child is listed next.
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            stack.append({it->filePath(), current.depth + 1});
    }
    return result;
}

ManageMusicFoldersController::ManageMusicFoldersController(QObject* parent)
    : QObject(parent), m_recursiveScan(recursiveScanNotifier().value()), m_isLocal(sourceType() == SourceType::local) {}

ManageMusicFoldersController::ManageMusicFoldersController(Services& services, QObject* parent)
    : QObject(parent),
      ServicesReceiver(services),
      m_recursiveScan(recursiveScanNotifier().value()),
      m_isLocal(sourceType() == SourceType::local) {
    receiveServices();
}

void ManageMusicFoldersController::receiveServices() {
    // The list the library holds, not an edit: nothing goes back to the library.
    if (const std::shared_ptr<Library> current = services().currentLibrary()) {
        // The paths are added directly and not through changed(), so the change counter stays at
        // zero until the user edits something.
        for (const FolderPtr& folder : current->folderList)
            m_folders.append(folder->path);
    }
    if (!m_folders.isEmpty())
        emit foldersChanged();
}

void ManageMusicFoldersController::setRecursiveScan(bool on) {
    if (m_recursiveScan == on)
        return;
    m_recursiveScan = on;
    emit recursiveScanChanged();
    // Outside the first-launch screen the switch is only remembered here, and confirmAction writes
    // it to the setting.
    if (m_firstLaunch) {
        recursiveScanNotifier().setValue(on);
        services().settings().save();
    }
}

void ManageMusicFoldersController::setFirstLaunch(bool on) {
    if (m_firstLaunch == on)
        return;
    m_firstLaunch = on;
    emit firstLaunchChanged();
}

void ManageMusicFoldersController::changed() {
    // The counter goes up before foldersChanged is sent, because that signal also announces the
    // counter and a binding reads it right away.
    ++m_changeCounter;
    // On the first-launch screen every edit takes effect at once.
    if (m_firstLaunch)
        updateFolders();
    emit foldersChanged();
}

void ManageMusicFoldersController::appendNew(const QStringList& paths) {
    for (const QString& path : paths) {
        // Each path is compared with the growing list, so repeats inside `paths` are dropped too:
        // with /a in the list, adding /b, /a, /b gives /a, /b.
        if (!m_folders.contains(path))
            m_folders.append(path);
    }
}

void ManageMusicFoldersController::updateFolders() {
    if (const std::shared_ptr<Library> current = services().currentLibrary())
        current->updateFolders(m_folders);
}

QCoro::Task<> ManageMusicFoldersController::addFolderAsync(QString chosen) {
    if (chosen.isEmpty())
        co_return;
    // The comparison is by exact text, so /Music and /Music/ count as two folders.
    if (m_folders.contains(chosen)) {
        showCenterMessage(getAppLocalizations().theFolderAlreadyExist());
        co_return;
    }
    m_folders.append(chosen);
    changed();
}

QCoro::Task<> ManageMusicFoldersController::addFoldersAsync(QString chosen) {
    if (chosen.isEmpty())
        co_return;
    QPointer<ManageMusicFoldersController> self(this);
    // The listing runs on a pool thread with its own copy of the path and touches no member; the
    // list is changed only after the wait.
    QFuture<QStringList> listing = QtConcurrent::run(listLocalSubdirectories, chosen);
    QStringList below = co_await listing;
    if (!self)
        co_return;
    // The listing leaves out its root, so the chosen folder is put in front and comes before its
    // subfolders.
    below.prepend(chosen);
    appendNew(below);
    changed();
}

QCoro::Task<bool> ManageMusicFoldersController::isWebdavValid() {
    // The shared pointer keeps this client alive during the ping even if the connection is
    // replaced or deleted meanwhile.
    const std::shared_ptr<WebDavClient> client = services().webDavClient();
    if (!client) {
        showCenterMessage(kPleaseConnectToWebDav);
        co_return false;
    }
    QPointer<ManageMusicFoldersController> self(this);
    const bool reachable = co_await client->ping();
    if (!reachable) {
        if (self)
            showCenterMessage(ConnectClientController::connectionFailedMessage(SourceType::webdav));
        co_return false;
    }
    co_return true;
}

QCoro::Task<std::optional<QString>> ManageMusicFoldersController::pickWebdavFolder() {
    QPointer<ManageMusicFoldersController> self(this);
    Services& services = this->services();
    const bool valid = co_await isWebdavValid();
    // No value stands for three cases: no reachable client, nothing picked, or a controller that
    // is gone. A caller that receives a path may therefore use its members without another check,
    // as addWebdavFolderAsync does.
    if (!valid || !self)
        co_return std::nullopt;
    std::optional<QString> picked = co_await pickWebdavDirectoryInDialog(services);
    if (!self)
        co_return std::nullopt;
    co_return picked;
}

QCoro::Task<> ManageMusicFoldersController::addWebdavFolderAsync() {
    const std::optional<QString> picked = co_await pickWebdavFolder();
    if (picked)
        co_await addFolderAsync(*picked);
}

QCoro::Task<> ManageMusicFoldersController::addWebdavFoldersAsync() {
    QPointer<ManageMusicFoldersController> self(this);
    Services& services = this->services();
    const std::optional<QString> picked = co_await pickWebdavFolder();
    // The client is read again because it may have been removed while the picker was open.
    // `services` was taken before the wait, since this line also runs when the controller no
    // longer exists.
    const std::shared_ptr<WebDavClient> client = services.webDavClient();
    if (!picked || !client)
        co_return;
    QStringList candidates = co_await client->listSubDirectories(*picked);
    if (!self)
        co_return;
    candidates.prepend(*picked);
    appendNew(candidates);
    changed();
}

QCoro::Task<> ManageMusicFoldersController::confirmAction() {
    QPointer<ManageMusicFoldersController> self(this);
    Services& services = this->services();
    const AppLocalizations& l = getAppLocalizations();
    const QString title = l.confirm();
    const bool confirmed = co_await confirmInDialog(services, title);
    if (!confirmed || !self)
        co_return;
    const std::shared_ptr<Library> current = services.currentLibrary();
    // Checked after the question was answered, as a synchronisation can start while the dialog is
    // open. The edits are kept, so the user can confirm again later.
    if (isLibraryBusy() || !current) {
        showCenterMessage(l.syncingLibraryTryAgainLater());
        co_return;
    }
    // Copies, because the controller may be destroyed during the library's update; from here on
    // only closing the dialog needs the object.
    const QStringList folders = m_folders;
    const bool recursive = m_recursiveScan;
    bool changed = co_await current->updateFolders(folders);
    // The setting is written only when it differs, and that alone is enough to require a
    // synchronisation even if the folders stayed the same.
    if (recursive != recursiveScanNotifier().value()) {
        recursiveScanNotifier().setValue(recursive);
        services.settings().save();
        changed = true;
    }
    if (self)
        emit self->closeRequested();
    if (changed)
        co_await LibraryLoader::sync();
}

// A URL that is not a local file converts to an empty path, which addFolderAsync takes as nothing
// chosen.
void ManageMusicFoldersController::addFolder(const QUrl& folder) { addFolderAsync(folder.toLocalFile()); }
void ManageMusicFoldersController::addFolders(const QUrl& folder) { addFoldersAsync(folder.toLocalFile()); }
void ManageMusicFoldersController::addWebdavFolder() { addWebdavFolderAsync(); }
void ManageMusicFoldersController::addWebdavFolders() { addWebdavFoldersAsync(); }
void ManageMusicFoldersController::confirm() { confirmAction(); }

void ManageMusicFoldersController::removeAt(int index) {
    // An index outside the list, such as -1, is ignored and does not count as a change.
    if (index < 0 || index >= m_folders.size())
        return;
    m_folders.removeAt(index);
    changed();
}

}  // namespace vestrel
