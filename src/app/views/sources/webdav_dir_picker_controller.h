#pragma once
// The WebDAV directory picker: walks the directories of the share and hands back the one
// the user confirms. Every path here is relative to the WebDAV client's configured path:
// "/" is the top of the share and a sub-directory path normally ends in "/" (/Music/,
// /Music/Live/). Nothing is cached; every visit lists the directory again.

#include "views/view_services.h"

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

namespace vestrel {

class WebdavDirPickerController : public QObject, public ServicesReceiver {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString currentPath READ currentPath NOTIFY changed)
    Q_PROPERTY(QString currentName READ currentName NOTIFY changed)
    Q_PROPERTY(QStringList directories READ directories NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)

public:
    // QML makes it with no services; C++ hands them over.
    explicit WebdavDirPickerController(QObject* parent = nullptr);
    explicit WebdavDirPickerController(Services& services, QObject* parent = nullptr);

    const QString& currentPath() const { return m_currentPath; }
    QString currentName() const { return baseNameOf(m_currentPath); }
    const QStringList& directories() const { return m_directories; }
    bool loading() const { return m_loading; }
    bool canGoBack() const { return m_currentPath != QLatin1String("/"); }

    // Shows the sub-directories of `path` once they are listed. A later load may overtake
    // an earlier one: the last to finish decides what is shown.
    QCoro::Task<> loadDirectories(QString path);
    // The sub-directory paths of `path`, in the server's order; empty when the services
    // have no WebDAV client or the listing failed.
    static QCoro::Task<QStringList> listDirectories(Services& services, QString path);

    // The last segment of `path` with a trailing "/" ignored; "/" for the top.
    Q_INVOKABLE static QString baseNameOf(const QString& path);
    // The text before the last separator once a trailing "/" is dropped, or "/" when that
    // is empty: /Music/Live/ gives /Music, /Music/ gives "/".
    static QString parentOf(const QString& path);

    // For the view: open a listed directory, go up one level (nothing on "/").
    Q_INVOKABLE void open(const QString& path);
    Q_INVOKABLE void goBack();

    // Lists "/" once the view has built the picker.
    void componentComplete() override;

signals:
    void changed();

private:
    QString m_currentPath = QStringLiteral("/");
    QStringList m_directories;
    bool m_loading = false;
};

}  // namespace vestrel
