import QtQuick
import Vestrel

// The page of a root layer. Roots with detail pages build it inside their nested
// navigator, under the layer their covers fly in; the page itself takes the form of the
// window.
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
        Item {
            RootNavigator {
                id: navigator
                objectName: "navigator_" + rootView.shownLayer.rootKey
                anchors.fill: parent
                navigatorKey: rootView.navigatorKey
                rootLayer: rootView.shownLayer
                narrowBuilder: page
                wideBuilder: page
                pageVisibleFlag: LayersManager.visibleNotifier(rootView.shownLayer.rootKey)
            }
            // The cover a detail page was opened from flies into its header and back.
            CoverFlight {
                anchors.fill: parent
                navigator: navigator
            }
        }
    }

    Loader {
        anchors.fill: parent
        sourceComponent: rootView.navigatorKey ? withNavigator : page
    }
}
