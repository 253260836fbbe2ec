import QtQuick
import Vestrel

// The route of a detail page of the layers manager, pushed on its root's navigator. In a
// narrow window the page, with its own background, slides in from the left; in a wide
// window the bare page shows at once over the frame's background (the route still runs its
// time, for the cover flight). The page below stays still. Closed by a user gesture, it tells the manager, which forgets the page without
// popping again.
PageRoute {
    id: route

    // The LayerRef of the detail page; it keeps the layer while the route is alive.
    property var layerRef
    // The key of the root the page is opened on.
    property string rootKey
    readonly property Layer shownLayer: layerRef ? layerRef.layer : null
    readonly property bool narrow: PageRoutes.isTooNarrow(Window.width)

    // The route takes its time in both forms: the page's cover flies in and out meanwhile.
    forwardDuration: PageRoutes.detailRouteMs
    reverseDuration: forwardDuration
    pageX: narrow ? -width * (1 - animationValue) : 0
    // A closing wide song page stays while its cover flies back: its hide-others state draws
    // only that cover over the root page shown again. Other pages go at once.
    pageOpacity: narrow || !closing || (shownLayer !== null && shownLayer.showsSongs) ? 1 : 0

    onPopped: function (byUser) {
        if (byUser)
            LayersManager.detailRoutePoppedByUser(rootKey)
    }

    DetailPage {
        anchors.fill: parent
        shownLayer: route.shownLayer
        withBackground: route.narrow
    }
}
