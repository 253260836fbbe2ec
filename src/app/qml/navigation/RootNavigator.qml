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
    property QtObject pageVisibleFlag

    readonly property bool narrow: PageRoutes.isTooNarrow(Window.width)

    // Shows the root's detail stack as it is now: the routes that no longer belong go (the
    // top one with its transition when nothing is pushed after it), the missing ones are
    // pushed (the last with its transition). Nothing moves when `immediate`.
    function sync(immediate) {
        if (!rootLayer)
            return
        const target = LayersManager.detailStack(rootLayer)
        let common = 0
        while (common < target.length && common + 1 < routes.length
               && routes[common + 1].shownLayer === target[common].layer)
            ++common
        const excess = routes.length - 1 - common
        const missing = target.length - common
        for (let i = 0; i < excess; ++i)
            pop(immediate || missing > 0 || i > 0)
        for (let j = 0; j < missing; ++j)
            push(detailRoute, { layerRef: target[common + j], rootKey: rootLayer.rootKey },
                 immediate || j < missing - 1)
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
