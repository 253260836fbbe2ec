import QtQuick
import Vestrel

// The nested navigator of a root layer. Its first page shows the narrow builder's view in
// a narrow window and the wide builder's otherwise; the wide view is drawn at full opacity
// while the root's page-visible flag is true and invisibly (laid out and kept) while it is
// false. It registers with its navigator key and, whenever the layers manager asks and when
// it is built, brings its detail routes in line with the root's detail stack.
Navigator {
    id: navigator

    property NavigatorKey navigatorKey
    property Layer rootLayer
    property Component narrowBuilder
    property Component wideBuilder
    // The root's page-visible flag (an observable bool).
    property ValueNotifier pageVisibleFlag

    readonly property bool narrow: PageRoutes.isTooNarrow(Window.width)

    // Shows the root's detail stack as it is now: the routes that no longer belong go (the
    // top one with its transition when nothing is pushed after it), the missing ones are
    // pushed (the last with its transition). Nothing moves when `immediate`.
    function sync(immediate) {
        if (!rootLayer)
            return
        const target = LayersManager.detailStack(rootLayer)
        const shown = routes.slice(1).map(route => route.shownLayer ? route.shownLayer : null)
        const targetLayers = []
        for (let i = 0; i < target.length; ++i)
            targetLayers.push(target[i].layer)
        const steps = RouteStackSync.plan(shown, targetLayers, immediate)
        for (const step of steps) {
            if (step.push)
                push(detailRoute, { layerRef: target[step.index], rootKey: rootLayer.rootKey }, step.immediate)
            else
                pop(step.immediate)
        }
    }

    Component {
        id: detailRoute
        DetailPageRoute {}
    }

    Component {
        id: rootPage
        PageRoute {
            Loader {
                objectName: "rootPageContent"
                anchors.fill: parent
                sourceComponent: navigator.narrow ? navigator.narrowBuilder : navigator.wideBuilder
                opacity: navigator.narrow || !navigator.pageVisibleFlag || navigator.pageVisibleFlag.value ? 1 : 0
            }
        }
    }

    Connections {
        target: navigator.navigatorKey
        function onSyncRequested() {
            navigator.sync(false)
        }
    }

    Component.onCompleted: {
        push(rootPage, {}, true)
        if (navigatorKey)
            navigatorKey.attach(navigator)
        sync(true)
    }
    Component.onDestruction: {
        if (navigatorKey)
            navigatorKey.detach(navigator)
    }
}
