import QtQuick
import Vestrel

// The page of a root layer. Roots with detail pages build it inside their nested
// navigator; in a narrow window every root page sits in the narrow page frame.
Item {
    id: rootView

    property Layer shownLayer

    readonly property NavigatorKey navigatorKey: shownLayer ? LayersManager.navigatorKey(shownLayer.rootKey) : null
    readonly property bool drawsOwnAppBar: shownLayer !== null && (shownLayer.showsSongs || shownLayer.showsCollection)
    readonly property string title: shownLayer ? (shownLayer.titleKey !== "" ? L10n.text[shownLayer.titleKey] : shownLayer.name) : ""

    Component {
        id: narrowPage
        MyScaffold {
            title: rootView.title
            body: widePage
        }
    }

    Component {
        id: widePage
        LayerView {
            shownLayer: rootView.shownLayer
        }
    }

    Component {
        id: withNavigator
        MyNavigator {
            objectName: "navigator_" + rootView.shownLayer.rootKey
            navigatorKey: rootView.navigatorKey
            rootLayer: rootView.shownLayer
            // Song and collection pages draw their own app bar.
            narrowBuilder: rootView.drawsOwnAppBar ? widePage : narrowPage
            wideBuilder: widePage
            pageVisibleFlag: LayersManager.visibleNotifier(rootView.shownLayer.rootKey)
        }
    }

    Loader {
        anchors.fill: parent
        sourceComponent: rootView.navigatorKey ? withNavigator
                                               : (PageRoutes.isTooNarrow(Window.width) && !rootView.drawsOwnAppBar
                                                  ? narrowPage : widePage)
    }
}
