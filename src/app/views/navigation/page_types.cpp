/*
 * Turns a page key into a QML component by trying a short list of type names until one compiles.
 * Each name is compiled from a one-line QML document, and the result, success or failure, is kept
 * in a hash, so a later lookup of the same name skips the compiler.
 */
#include "views/navigation/page_types.h"

#include <QQmlEngine>

namespace vestrel {

QQmlComponent* TypeComponents::component(QQmlEngine* engine, QObject* owner, const QString& name) {
    // A stored null counts as a hit, so the test is for the key and not for the pointer: a type
    // that failed is not compiled again.
    if (const auto found = m_components.constFind(name); found != m_components.constEnd())
        return found->data();
    QQmlComponent* component = nullptr;
    if (engine) {
        component = new QQmlComponent(engine, owner);
        component->setData("import Vestrel\n" + name.toUtf8() + " {}\n", QUrl());
        // An unknown type leaves the component in an error state after setData, so it is deleted
        // and null goes into the hash in its place.
        if (!component->isReady()) {
            delete component;
            component = nullptr;
        }
    }
    m_components.insert(name, component);
    return component;
}

QStringList PageTypes::typeNamesOf(const QString& key) {
    if (key == QLatin1String("artists"))
        return {QStringLiteral("ArtistsLayer"), QStringLiteral("ArtistsPage")};
    if (key == QLatin1String("albums"))
        return {QStringLiteral("AlbumsLayer"), QStringLiteral("AlbumsPage")};
    if (key == QLatin1String("playlists"))
        return {QStringLiteral("PlaylistsLayer"), QStringLiteral("PlaylistsPage")};
    if (key == QLatin1String("settings"))
        return {QStringLiteral("SettingsPage")};
    if (key == QLatin1String("font_picker"))
        return {QStringLiteral("FontPickerPage")};
    if (key == QLatin1String("about"))
        return {QStringLiteral("AboutPage"), QStringLiteral("AboutLayer")};
    if (key == QLatin1String("license"))
        return {QStringLiteral("LicensePage"), QStringLiteral("LicenseLayer")};
    return {};
}

QQmlComponent* PageTypes::pageComponent(const QString& key) {
    for (const QString& name : typeNamesOf(key))
        if (QQmlComponent* found = m_components.component(qmlEngine(this), this, name))
            return found;
    return nullptr;
}

}  // namespace vestrel
