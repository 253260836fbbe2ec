#pragma once
// Pages made by their type name in module Vestrel, so that a page whose type does not exist
// yet yields no component and the caller shows the placeholder page instead.

#include <QtQmlIntegration/qqmlintegration.h>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QString>
#include <QStringList>

class QQmlEngine;

namespace vestrel {

// Components of module Vestrel's types by name, each made once; null for a type that does
// not exist (remembered too).
class TypeComponents {
public:
    QQmlComponent* component(QQmlEngine* engine, QObject* owner, const QString& name);

private:
    QHash<QString, QPointer<QQmlComponent>> m_components;
};

// The QML singleton `PageTypes`: the pages that other parts of the program supply by type
// name: the artists, albums, playlists and settings roots, and the font picker, About and
// licence pages under settings.
class PageTypes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The type names tried for the page of `key` (a root key, or "about", "license",
    // "font_picker"), in order; none for the pages built here.
    static QStringList typeNamesOf(const QString& key);

    // The component of the first of those types that exists; null when none does.
    Q_INVOKABLE QQmlComponent* pageComponent(const QString& key);

private:
    TypeComponents m_components;
};

}  // namespace vestrel
