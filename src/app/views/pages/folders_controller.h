#pragma once
// The rules of the folders root page: one row per music folder of the library in its stored
// order, each with the cover of its first song, rebuilt when the folders or a folder's songs
// change; a tap opens the folder's page on the folders root.

#include "views/view_services.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>
#include <QVariantList>

namespace vestrel {

class FoldersController : public QObject, public ServicesReceiver {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // {path, picture, tag} per folder.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)
    // The folder list has been read and holds no folder: the page says so.
    Q_PROPERTY(bool noFolders READ noFolders NOTIFY entriesChanged)

public:
    // QML makes it with no services; C++ hands them over.
    explicit FoldersController(QObject* parent = nullptr);
    explicit FoldersController(Services& services, QObject* parent = nullptr);

    QVariantList entries() const { return m_entries; }
    bool noFolders() const;

    // Opens the folder at `index` (once its cover has loaded).
    Q_INVOKABLE void openFolder(int index);

signals:
    void entriesChanged();

private:
    void receiveServices() override;
    void rebuild();

    QVariantList m_entries;
    QList<QMetaObject::Connection> m_folderWatches;
};

}  // namespace vestrel
