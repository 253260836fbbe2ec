import QtQuick
import Vestrel

// The route of the lyrics page: it opens in 500 ms and closes in 300 ms under an
// ease-in-out cubic curve, sliding up from the bottom in a narrow window and fading in in a
// wide one. The narrow lyrics page reveals the routes below while it is dragged and
// conceals them again afterwards.
PageRoute {
    id: route

    readonly property bool narrow: PageRoutes.isTooNarrow(Window.width)
    // The lyrics page the route shows.
    property Item lyricsLayer: null

    forwardDuration: PageRoutes.lyricsRouteForwardMs
    reverseDuration: PageRoutes.lyricsRouteReverseMs
    pageY: narrow ? height * (1 - animationValue) : 0
    pageOpacity: narrow ? 1 : animationValue

    // The routes below are not drawn again until revealed; only once the route is fully
    // open.
    function concealRoutesBelow() {
        if (isComplete)
            opaque = true
    }

    // The routes below are drawn again (while the page is dragged down).
    function revealRoutesBelow() {
        opaque = false
    }
}
