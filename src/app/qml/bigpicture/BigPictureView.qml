import QtQuick
import QtQuick.Controls.Basic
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

    // Makes the parts other screens provide by their type name (none while missing).
    ViewEntryController {
        id: parts
    }
    readonly property Component playBar: parts.formComponent("BigPlayBar")
    readonly property Component settingsPage: parts.formComponent("SettingsPage")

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
                            : detail.kind === "artist" ? artistPage : listPage
            push(component, { detail: detail })
        }

        // A page still zooming in stays: the press that opened it, repeated, must not close it.
        function popPage() {
            if (currentRoute && !currentRoute.isComplete)
                return
            if (!pop())
                return
            if (depth === 1 && formFocus)
                formFocus.forceActiveFocus()
            else if (currentRoute && currentRoute.pageItem)
                currentRoute.pageItem.forceActiveFocus()
        }

        Component.onCompleted: push(formRoute, {}, true)
    }

    Connections {
        target: BigPicturePages
        function onPushRequested(detail) { navigator.pushPage(detail) }
    }

    Component {
        id: albumPage
        ZoomPageRoute {
            id: route
            // A var holds the page record for as long as the route lives.
            property var detail
            readonly property Item pageItem: albumItem
            BigSingleAlbumPanel {
                id: albumItem
                anchors.fill: parent
                detail: route.detail
                topOffset: view.topOffset
                playBar: view.playBar
                onBackRequested: navigator.popPage()
            }
        }
    }
    Component {
        id: artistPage
        ZoomPageRoute {
            id: route
            // A var holds the page record for as long as the route lives.
            property var detail
            readonly property Item pageItem: artistItem
            BigSingleArtistPanel {
                id: artistItem
                anchors.fill: parent
                detail: route.detail
                topOffset: view.topOffset
                playBar: view.playBar
                onBackRequested: navigator.popPage()
            }
        }
    }
    Component {
        id: listPage
        ZoomPageRoute {
            id: route
            // A var holds the page record for as long as the route lives.
            property var detail
            readonly property Item pageItem: listItem
            Loader {
                id: listItem
                anchors.fill: parent
                focus: true
                sourceComponent: route.detail.kind === "folder" ? folderPanel : playlistPanel
            }
            Component {
                id: folderPanel
                BigSingleFolderPanel {
                    detail: route.detail
                    topOffset: view.topOffset
                    playBar: view.playBar
                    onBackRequested: navigator.popPage()
                }
            }
            Component {
                id: playlistPanel
                BigSinglePlaylistPanel {
                    detail: route.detail
                    topOffset: view.topOffset
                    playBar: view.playBar
                    onBackRequested: navigator.popPage()
                }
            }
        }
    }

    Component {
        id: formRoute
        PageRoute {
            BigPictureForm {
                anchors.fill: parent
                controller: shell
                topOffset: view.topOffset
                playBar: view.playBar
                settingsPage: view.settingsPage
            }
        }
    }
}
