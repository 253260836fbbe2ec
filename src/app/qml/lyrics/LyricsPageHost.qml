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
        // The shared blur is made before the page, which then never makes its own.
        blurWanted = true
        push(lyricsRoute, {})
    }

    // The route opening or closing now, while it moves (null once it is fully open or gone).
    property PageRoute movingRoute: null
    // Only the software renderer paints the forms again on every frame; the OpenGL one
    // draws them faster than it renders a picture of them.
    readonly property bool belowStill: movingRoute !== null && flightScope !== null
                                       && GraphicsInfo.api === GraphicsInfo.Software

    onRoutePushed: (route, immediate) => host.movingRoute = immediate ? null : route
    onRoutePopped: (route, immediate) => host.movingRoute = immediate ? null : route
    Connections {
        target: host.movingRoute
        function onIsCompleteChanged() {
            if (host.movingRoute.isComplete)
                host.movingRoute = null
        }
        function onClosed() { host.movingRoute = null }
    }

    // While the page fades in or out, the forms below it (which fill the same place) are
    // drawn from one picture taken as the move starts, with the flying cover's place
    // already empty: drawing the whole window of covers, texts and shapes under the page on
    // every frame of the fade made the flight stutter. Anything the forms animate meanwhile
    // stands still for those few hundred milliseconds.
    ShaderEffectSource {
        id: stillBelow
        objectName: "lyricsPageStillBelow"
        anchors.fill: parent
        z: -1
        visible: host.belowStill
        sourceItem: host.belowStill ? host.flightScope : null
        hideSource: true
        live: false
        onSourceItemChanged: if (sourceItem) scheduleUpdate()
    }

    // The current song's cover blurred for the vivid backdrop, made here at the first
    // opening and kept as a texture while the page closes and opens again: a page that
    // blurred it for itself did so in the first frames of every opening, as the page began
    // to fade in. Nothing of it is made before the page first opens (start-up stays as it
    // was), and it is drawn only when a page shows it.
    property bool blurWanted: false
    onDepthChanged: if (depth > 1) blurWanted = true
    readonly property bool useSharedBlur: GraphicsInfo.api !== GraphicsInfo.Software
                                          && ColorManager.lyricsPageThemeNotifier.value === Theme.ThemeType.vivid
    readonly property Item blurredCover: useSharedBlur && blurTree.item ? sharedBlur : null

    LyricsPageActions {
        id: current
        engine: host.blurWanted ? host.engine : null
    }
    ShaderEffectSource {
        id: sharedBlur
        objectName: "lyricsPageSharedBlurSource"
        visible: false
        width: blurTree.width
        height: blurTree.height
        sourceItem: blurTree.item as Item
        hideSource: true
    }
    Loader {
        id: blurTree
        active: host.blurWanted && host.useSharedBlur
        sourceComponent: LyricsBlurredCover {}
        onLoaded: {
            const blur = item as LyricsBlurredCover
            blur.picture = Qt.binding(() => current.picture)
            blur.pageWidth = Qt.binding(() => host.width)
            blur.pageHeight = Qt.binding(() => host.height)
            // As the wide and the narrow page blur their backdrops.
            blur.blurRadius = Qt.binding(() => PageRoutes.isTooNarrow(host.width)
                                          ? 30 : 0.03 * Math.max(host.width, host.height))
        }
    }

    CoverFlight {
        anchors.fill: parent
        navigator: host
        scope: host.flightScope
        // A flight that starts a few frames late hides the list's cover only then.
        onFlyingChanged: if (flying && host.belowStill) stillBelow.scheduleUpdate()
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
                sharedBlur: pageRoute.navigator ? (pageRoute.navigator as LyricsPageHost).blurredCover : null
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
