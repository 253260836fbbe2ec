#pragma once
// The music-folder manager: edits a copy of the library's folder list (local folders from
// the desktop's folder dialog, WebDAV folders from the directory picker, each alone or with
// all its subfolders) and whether scanning descends into subfolders. In its dialog the
// edits take effect on Confirm; on the first-launch screen every edit takes effect at once.

#include "views/view_services.h"

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

namespace vestrel {

// Every directory below `root` (not `root` itself), depth first with names in order, each
// directory once: links are followed, but one that leads to a directory already listed
// (a cycle, or a second way to the same place) is skipped. An unreadable directory is
// listed without its contents. Runs on any thread.
QStringList listLocalSubdirectories(const QString& root);

class ManageMusicFoldersController : public QObject, public ServicesReceiver {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QStringList currentFolderIdList READ currentFolderIdList NOTIFY foldersChanged)
    Q_PROPERTY(int changeCounter READ changeCounter NOTIFY foldersChanged)
    Q_PROPERTY(bool recursiveScan READ recursiveScan WRITE setRecursiveScan NOTIFY recursiveScanChanged)
    Q_PROPERTY(bool firstLaunch READ firstLaunch WRITE setFirstLaunch NOTIFY firstLaunchChanged)
    Q_PROPERTY(bool isLocal READ isLocal CONSTANT)

public:
    // Starts from the folders of the current library (once the services are known: QML
    // makes it with none, C++ hands them over) and the current scan setting.
    explicit ManageMusicFoldersController(QObject* parent = nullptr);
    explicit ManageMusicFoldersController(Services& services, QObject* parent = nullptr);

    const QStringList& currentFolderIdList() const { return m_folders; }
    int changeCounter() const { return m_changeCounter; }
    // The switch (`tmpRecursiveScanNotifier`); on the first-launch screen it is applied at once.
    bool recursiveScan() const { return m_recursiveScan; }
    void setRecursiveScan(bool on);
    bool firstLaunch() const { return m_firstLaunch; }
    void setFirstLaunch(bool on);
    // The local source picks folders of the disk; every other source picks WebDAV folders.
    bool isLocal() const { return m_isLocal; }

    // A folder chosen in the folder dialog (empty: none chosen): appended when new, else
    // "The folder already exist".
    QCoro::Task<> addFolderAsync(QString chosen);
    // The chosen folder and every directory below it, listed off the UI thread; those not
    // yet in the list are appended in that order without a message for the others.
    QCoro::Task<> addFoldersAsync(QString chosen);
    QCoro::Task<> addWebdavFolderAsync();
    QCoro::Task<> addWebdavFoldersAsync();
    // A WebDAV client exists and answers; otherwise tells the user why not.
    QCoro::Task<bool> isWebdavValid();
    // Confirm of the dialog: asks, refuses while the library is busy, applies the folders
    // and the switch, closes and synchronises when anything changed.
    QCoro::Task<> confirmAction();
    // Hands the list to the library without waiting (first launch, on every change).
    void updateFolders();

    // For the view; each starts its operation without waiting. A folder dialog's URL.
    Q_INVOKABLE void addFolder(const QUrl& folder);
    Q_INVOKABLE void addFolders(const QUrl& folder);
    Q_INVOKABLE void addWebdavFolder();
    Q_INVOKABLE void addWebdavFolders();
    Q_INVOKABLE void removeAt(int index);
    Q_INVOKABLE void confirm();

signals:
    void foldersChanged();
    void recursiveScanChanged();
    void firstLaunchChanged();
    // The dialog should close.
    void closeRequested();

private:
    void receiveServices() override;
    // Appends the paths not yet in the list; true when `paths` had one that was new.
    void appendNew(const QStringList& paths);
    void changed();
    QCoro::Task<std::optional<QString>> pickWebdavFolder();

    QStringList m_folders;
    int m_changeCounter = 0;
    bool m_recursiveScan = false;
    bool m_firstLaunch = false;
    bool m_isLocal = true;
};

}  // namespace vestrel
