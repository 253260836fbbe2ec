import QtQuick
import Vestrel

// The lyrics page as a whole: the phone page in a window narrower than 800, the desktop
// page otherwise (a resize across 800 swaps them, each starting afresh). While it exists
// the lyrics page counts as open. Closing it is popping its route.
Item {
    id: lyricsLayer
    objectName: "lyricsPageLayer"

    // The playback engine (Playback).
    property var engine: null
    // The route showing the layer, or null.
    property LyricsPageRoute route: null
    readonly property bool narrow: PageRoutes.isTooNarrow(width)
    readonly property Item page: form.item as Item

    LyricsPageLayerController {
        id: state
    }

    // The page stops counting as open as soon as its route is popped.
    Connections {
        target: lyricsLayer.route
        ignoreUnknownSignals: true
        function onPopped() { state.closing() }
    }

    function close() {
        state.closing()
        if (route && route.navigator)
            route.navigator.pop()
    }

    Loader {
        id: form
        anchors.fill: parent
        sourceComponent: lyricsLayer.narrow ? portrait : landscape
    }

    Component {
        id: portrait
        PortraitLyricsPage {
            engine: lyricsLayer.engine
            route: lyricsLayer.route
        }
    }

    Component {
        id: landscape
        LandscapeLyricsPage {
            engine: lyricsLayer.engine
            route: lyricsLayer.route
            onCloseRequested: lyricsLayer.close()
        }
    }
}
