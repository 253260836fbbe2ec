import QtQuick
import Vestrel

// The window-filling form for gamepad and keyboard: a strip of nine panels under a
// floating top bar (full screen, the tabs, leaving the form and the window buttons) and
// above a floating bottom bar (the now-playing bar and the page's options button). The
// form has three focus regions, top, content and bottom, each answering keys and gamepad
// intents on its own. Album, artist, folder and playlist pages open above the whole form
// with the zoom route; B or Escape closes them.
Item {
    id: view
    objectName: "bigPictureView"

    readonly property real topOffset: PageRoutes.getTopOffset(0)
    property alias controller: shell
    property alias navigator: navigator

    BigPictureController {
        id: shell
    }

    // Closes the page on top (the pages' back buttons).
    function popPage() { navigator.popPage() }

    // The now-playing bar of the form and of every page.
    readonly property Component playBar: playBarComponent
    Component {
        id: playBarComponent
        BigPlayBar {}
    }

    Navigator {
        id: navigator
        objectName: "bigNavigator"
        anchors.fill: parent

        // The control that had focus in the form before a page opened over it.
        property Item formFocus: null

        Gamepad.onIntentReceived: (event) => {
            if (event.intent === Gamepad.Dismiss && navigator.canPop()) {
                navigator.popPage()
                event.accepted = true
            }
        }

        function pushPage(detail) {
            // One page per activation: nothing opens while a page is still zooming in.
            if (currentRoute && !currentRoute.isComplete)
                return
            if (depth === 1)
                formFocus = view.Window.activeFocusItem
            const component = detail.kind === "album" ? albumPage
                            : detail.kind === "artist" ? artistPage
                            : detail.kind === "folder" ? folderPage : playlistPage
            const source = hero.find(formFocus && depth === 1 ? formFocus : null)
            const route = push(component, { detail: detail })
            if (route && depth === 2)
                hero.fly(source, hero.find(route))
        }

        // A page still zooming in stays: the press that opened it, repeated, must not close it.
        function popPage() {
            if (currentRoute && !currentRoute.isComplete)
                return
            const leaving = depth === 2 ? hero.find(currentRoute) : null
            if (!pop())
                return
            if (leaving)
                hero.fly(leaving, hero.find(formFocus))
            if (depth === 1 && formFocus)
                formFocus.forceActiveFocus()
            else if (depth > 1 && routes[depth - 1].pageItem)  // the page routes below declare it
                routes[depth - 1].pageItem.forceActiveFocus()
        }

        Component.onCompleted: push(formRoute, {}, true)
    }

    // The cover that flies between a card and the page it opens (both ways) while the
    // zoom runs; the two covers it joins are hidden meanwhile.
    Item {
        id: hero
        anchors.fill: parent
        // The covers named for the flight are all cover pictures.
        property CoverArt from: null
        property CoverArt to: null
        property real t: 0

        // The first shown cover named for the flight at or below `item`.
        function find(item) {
            if (!item || !item.visible)
                return null
            if (item.objectName === "heroCover" && item.width > 0)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = find(item.children[i])
                if (found)
                    return found
            }
            return null
        }
        function place() {
            if (!from || !to)
                return
            const a = from.mapToItem(hero, 0, 0, from.width, from.height)
            const b = to.mapToItem(hero, 0, 0, to.width, to.height)
            flyer.x = a.x + (b.x - a.x) * t
            flyer.y = a.y + (b.y - a.y) * t
            flyer.width = a.width + (b.width - a.width) * t
            flyer.height = a.height + (b.height - a.height) * t
            flyer.radius = from.radius + (to.radius - from.radius) * t
        }
        function fly(source, target) {
            land()
            if (!source || !target)
                return
            from = source
            to = target
            flyer.picture = source.picture
            source.opacity = 0
            target.opacity = 0
            t = 0
            place()
            flyer.visible = true
            flight.restart()
        }
        function land() {
            flight.stop()
            if (from)
                from.opacity = 1
            if (to)
                to.opacity = 1
            from = null
            to = null
            flyer.visible = false
        }
        onTChanged: place()

        CoverArt {
            id: flyer
            objectName: "heroFlyer"
            visible: false
        }
        NumberAnimation {
            id: flight
            target: hero
            property: "t"
            from: 0
            to: 1
            duration: PageRoutes.zoomRouteMs
            easing.type: Easing.InOutCubic
            onFinished: hero.land()
        }
    }

    Connections {
        target: BigPicturePages
        function onPushRequested(detail) { navigator.pushPage(detail) }
    }

    // The pages open as routes of the navigator, whose parent this view is.
    Component {
        id: albumPage
        ZoomPageRoute {
            id: route
            // A var holds the page record for as long as the route lives.
            property var detail
            readonly property BigPictureView owner: route.navigator ? route.navigator.parent as BigPictureView : null
            readonly property Item pageItem: albumItem
            BigSingleAlbumPanel {
                id: albumItem
                anchors.fill: parent
                detail: route.detail
                topOffset: route.owner ? route.owner.topOffset : 0
                playBar: route.owner ? route.owner.playBar : null
                onBackRequested: route.owner.popPage()
            }
        }
    }
    Component {
        id: artistPage
        ZoomPageRoute {
            id: route
            property var detail
            readonly property BigPictureView owner: route.navigator ? route.navigator.parent as BigPictureView : null
            readonly property Item pageItem: artistItem
            BigSingleArtistPanel {
                id: artistItem
                anchors.fill: parent
                detail: route.detail
                topOffset: route.owner ? route.owner.topOffset : 0
                playBar: route.owner ? route.owner.playBar : null
                onBackRequested: route.owner.popPage()
            }
        }
    }
    Component {
        id: folderPage
        ZoomPageRoute {
            id: route
            property var detail
            readonly property BigPictureView owner: route.navigator ? route.navigator.parent as BigPictureView : null
            readonly property Item pageItem: folderItem
            BigSingleFolderPanel {
                id: folderItem
                anchors.fill: parent
                focus: true
                detail: route.detail
                topOffset: route.owner ? route.owner.topOffset : 0
                playBar: route.owner ? route.owner.playBar : null
                onBackRequested: route.owner.popPage()
            }
        }
    }
    Component {
        id: playlistPage
        ZoomPageRoute {
            id: route
            property var detail
            readonly property BigPictureView owner: route.navigator ? route.navigator.parent as BigPictureView : null
            readonly property Item pageItem: playlistItem
            BigSinglePlaylistPanel {
                id: playlistItem
                anchors.fill: parent
                focus: true
                detail: route.detail
                topOffset: route.owner ? route.owner.topOffset : 0
                playBar: route.owner ? route.owner.playBar : null
                onBackRequested: route.owner.popPage()
            }
        }
    }

    Component {
        id: formRoute
        PageRoute {
            id: formPage
            readonly property BigPictureView owner: formPage.navigator ? formPage.navigator.parent as BigPictureView : null
            BigPictureForm {
                anchors.fill: parent
                controller: formPage.owner ? formPage.owner.controller : null
                topOffset: formPage.owner ? formPage.owner.topOffset : 0
                playBar: formPage.owner ? formPage.owner.playBar : null
            }
        }
    }
}
