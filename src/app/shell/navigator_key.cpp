/*
 * Keeps a weak link to the current navigator of each root page and passes sync requests on to it
 * as a signal. The keys are created on first use and stay for the life of the process, while
 * navigators come and go.
 */
#include "shell/navigator_key.h"

#include <QQmlEngine>

namespace vestrel {

NavigatorKey::NavigatorKey(QString name) : m_name(std::move(name)) {
    // A key has no parent, so without this the QML engine could claim it and garbage-collect it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

void NavigatorKey::attach(QObject* navigator) { m_navigator = navigator; }

void NavigatorKey::detach(QObject* navigator) {
    if (m_navigator == navigator)
        m_navigator = nullptr;
}

void NavigatorKey::requestSync() {
    if (m_navigator)
        emit syncRequested();
}

#define VESTREL_DEFINE_NAVIGATOR_KEY(name)                          \
    NavigatorKey& name() {                                          \
        static auto* key = new NavigatorKey(QStringLiteral(#name)); \
        return *key;                                                \
    }
VESTREL_DEFINE_NAVIGATOR_KEY(homeKey)
VESTREL_DEFINE_NAVIGATOR_KEY(artistsKey)
VESTREL_DEFINE_NAVIGATOR_KEY(albumsKey)
VESTREL_DEFINE_NAVIGATOR_KEY(foldersKey)
VESTREL_DEFINE_NAVIGATOR_KEY(playlistsKey)
VESTREL_DEFINE_NAVIGATOR_KEY(settingsKey)
#undef VESTREL_DEFINE_NAVIGATOR_KEY

}  // namespace vestrel
