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
    // The host's blurred cover for the backdrop (LyricsPageBackground.sharedBlur), or null.
    property Item sharedBlur: null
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
            (route.navigator as Navigator).pop()
    }

    // The form for the width: made with the layer's engine and route, which stay for its
    // life. It waits for a width, so that a layer laid out after it was made builds one
    // form, not a phone page at width 0 first.
    readonly property string formSource: narrow ? "PortraitLyricsPage.qml" : "LandscapeLyricsPage.qml"
    property string loadedSource
    function loadForm() {
        if (width <= 0 || loadedSource === formSource)
            return
        loadedSource = formSource
        form.setSource(formSource, { engine: lyricsLayer.engine, route: lyricsLayer.route,
                                     sharedBlur: lyricsLayer.sharedBlur })
    }
    onFormSourceChanged: loadForm()
    onWidthChanged: if (!form.item) loadForm()
    Component.onCompleted: loadForm()

    Loader {
        id: form
        anchors.fill: parent
    }

    // The desktop page's close button.
    Connections {
        target: form.item
        ignoreUnknownSignals: true
        function onCloseRequested() { lyricsLayer.close() }
    }
}
