import QtQuick
import Vestrel

// Hosts the lyrics page over the forms: PageRoutes.openLyricsPage() pushes it in its
// route (one at a time); closing it pops the route. While the page is fully open and
// opaque the forms below are not drawn (`coversBelow`).
Navigator {
    id: host
    objectName: "lyricsPageHost"

    // The playback engine the page shows.
    property var engine: null
    // The forms under the page: the play bar's cover there flies into the page's cover as
    // the page opens, and back as it closes.
    property Item flightScope: null
    readonly property bool coversBelow: depth > 1 && currentRoute.opaque && currentRoute.isComplete
    readonly property LyricsPageRoute openRoute: depth > 1 ? currentRoute as LyricsPageRoute : null
    readonly property LyricsPageLayer lyricsLayer: openRoute ? openRoute.lyricsLayer as LyricsPageLayer : null

    // Only an open page takes input (the back button included).
    enabled: depth > 1

    function openLyricsPage() {
        if (depth > 1)
            return
        push(lyricsRoute, {})
    }

    CoverFlight {
        anchors.fill: parent
        navigator: host
        scope: host.flightScope
    }

    Component {
        id: empty
        PageRoute {}
    }

    Component {
        id: lyricsRoute
        LyricsPageRoute {
            id: pageRoute
            lyricsLayer: pageLayer
            LyricsPageLayer {
                id: pageLayer
                anchors.fill: parent
                // The route's navigator is this host.
                engine: pageRoute.navigator ? (pageRoute.navigator as LyricsPageHost).engine : null
                route: pageRoute
            }
        }
    }

    Connections {
        target: PageRoutes
        function onLyricsPageRequested() { host.openLyricsPage() }
    }

    // An emptied queue closes every view over it, the lyrics page too.
    Connections {
        target: TransportLayer
        function onCloseRequested() {
            if (host.lyricsLayer)
                host.lyricsLayer.close()
        }
    }

    Component.onCompleted: push(empty, {}, true)
}
