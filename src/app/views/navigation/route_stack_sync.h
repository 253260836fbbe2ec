#pragma once
// How a root's navigator brings its detail routes in line with the root's detail stack:
// the routes that no longer belong go, the missing ones are pushed. QML sees the singleton
// `RouteStackSync`; the navigator runs the steps it plans.

#include <QtQmlIntegration/qqmlintegration.h>
#include <QList>
#include <QObject>
#include <QVariantList>

class QQmlEngine;
class QJSEngine;

namespace vestrel {

// One step of a sync: pop the top route, or push a route for the target's entry `index`.
// A step that is not `immediate` runs its transition.
struct RouteStep {
    bool push = false;
    int index = -1;
    bool immediate = false;

    bool operator==(const RouteStep&) const = default;
};

// The steps that turn the layers the detail routes show (bottom first; null for a route
// that shows none) into `target`. Routes below the first difference stay; the rest are
// popped, top first, then the missing entries pushed in order. Only the last step moves:
// a pop runs its transition when nothing is pushed after it, a push when it is the last;
// nothing moves when `immediate`. A null layer matches nothing.
QList<RouteStep> planRouteSync(const QList<const QObject*>& shown, const QList<const QObject*>& target, bool immediate);

class RouteStackSync : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static RouteStackSync& instance();
    static RouteStackSync* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    // planRouteSync over lists of layers (null or missing entries allowed), as maps
    // {"push": bool, "index": int, "immediate": bool}.
    Q_INVOKABLE QVariantList plan(const QVariantList& shown, const QVariantList& target, bool immediate) const;

private:
    RouteStackSync() = default;
};

}  // namespace vestrel
