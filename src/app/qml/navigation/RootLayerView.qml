import QtQuick
import Vestrel

// The page of a root layer. Roots with detail pages build it inside their nested
// navigator; the page itself takes the form of the window.
Item {
    id: rootView

    property Layer shownLayer

    readonly property NavigatorKey navigatorKey: shownLayer ? LayersManager.navigatorKey(shownLayer.rootKey) : null

    Component {
        id: page
        LayerView {
            shownLayer: rootView.shownLayer
        }
    }

    Component {
        id: withNavigator
        RootNavigator {
            objectName: "navigator_" + rootView.shownLayer.rootKey
            navigatorKey: rootView.navigatorKey
            rootLayer: rootView.shownLayer
            narrowBuilder: page
            wideBuilder: page
            pageVisibleFlag: LayersManager.visibleNotifier(rootView.shownLayer.rootKey)
        }
    }

    Loader {
        anchors.fill: parent
        sourceComponent: rootView.navigatorKey ? withNavigator : page
    }
}
