/*
 * Compares the shown detail layers with the wanted ones and plans the pops and pushes between
 * them. QML calls plan(), which unwraps both lists to object pointers, lets planRouteSync() work
 * on plain values and wraps each step in a map. No route is changed here and nothing is kept
 * between calls.
 */
#include "views/navigation/route_stack_sync.h"

#include "shell/qml_singleton.h"

#include <QVariantMap>

namespace vestrel {

namespace {

QList<const QObject*> objectsOf(const QVariantList& list) {
    QList<const QObject*> objects;
    objects.reserve(list.size());
    // A value that holds no QObject becomes a null entry instead of being skipped, so positions
    // still match the caller's list.
    for (const QVariant& value : list)
        objects.append(value.value<QObject*>());
    return objects;
}

}  // namespace

QList<RouteStep> planRouteSync(const QList<const QObject*>& shown, const QList<const QObject*>& target,
                               bool immediate) {
    // Shown [A, B, C] and target [A, D] share one layer: common is 1, excess 2 and missing 1,
    // which gives two immediate pops and then a push of index 1 with its transition.
    qsizetype common = 0;
    while (common < shown.size() && common < target.size() && shown[common] && shown[common] == target[common])
        ++common;
    const qsizetype excess = shown.size() - common;
    const qsizetype missing = target.size() - common;
    QList<RouteStep> steps;
    steps.reserve(excess + missing);
    for (qsizetype i = 0; i < excess; ++i)
        steps.append(RouteStep{.push = false, .index = -1, .immediate = immediate || missing > 0 || i > 0});
    for (qsizetype j = 0; j < missing; ++j)
        steps.append(RouteStep{.push = true, .index = int(common + j), .immediate = immediate || j < missing - 1});
    return steps;
}

RouteStackSync& RouteStackSync::instance() {
    static auto* sync = new RouteStackSync();
    return *sync;
}

RouteStackSync* RouteStackSync::create(QQmlEngine*, QJSEngine*) { return shareWithQml(instance()); }

QVariantList RouteStackSync::plan(const QVariantList& shown, const QVariantList& target, bool immediate) const {
    QVariantList steps;
    for (const RouteStep& step : planRouteSync(objectsOf(shown), objectsOf(target), immediate))
        steps.append(QVariantMap{{QStringLiteral("push"), step.push},
                                 {QStringLiteral("index"), step.index},
                                 {QStringLiteral("immediate"), step.immediate}});
    return steps;
}

}  // namespace vestrel
