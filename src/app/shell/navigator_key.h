#pragma once
// The handle through which the layers manager reaches the nested navigator of a root
// layer. The navigator registers itself when it is built and leaves when it goes; there is
// none before the root page is first built. Asked to follow, the navigator brings its
// routes in line with the root's detail stack.

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>
#include <QPointer>
#include <QString>

namespace vestrel {

class NavigatorKey : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("one per root page with detail pages")
    Q_PROPERTY(QString name READ name CONSTANT)

public:
    explicit NavigatorKey(QString name);

    const QString& name() const { return m_name; }

    // A newer navigator replaces an older one (a root page rebuilt); an older one leaving
    // afterwards changes nothing.
    Q_INVOKABLE void attach(QObject* navigator);
    Q_INVOKABLE void detach(QObject* navigator);
    QObject* navigator() const { return m_navigator; }
    bool exists() const { return !m_navigator.isNull(); }

    // Asks the navigator, when there is one, to show the root's detail stack as it is now.
    void requestSync();

signals:
    void syncRequested();

private:
    const QString m_name;
    QPointer<QObject> m_navigator;
};

// The navigator keys of the roots that open detail pages.
NavigatorKey& homeKey();
NavigatorKey& artistsKey();
NavigatorKey& albumsKey();
NavigatorKey& foldersKey();
NavigatorKey& playlistsKey();
NavigatorKey& settingsKey();

}  // namespace vestrel
