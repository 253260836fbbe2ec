import QtQuick
import Vestrel

Rectangle {
    id: root
    color: "#FF202124"

    // Gamepad and keyboard focus input for everything the window shows.
    GamepadInputLayer {
        anchors.fill: parent
        focus: true
        // Back (Escape, the gamepad's B) closes the lyrics page when it is open, else the
        // page on top of the current root.
        onPopRouteRequested: {
            if (lyricsPage.lyricsLayer)
                lyricsPage.lyricsLayer.close()
            else if (LayersManager.currentRootLayer)
                LayersManager.closeDetail(LayersManager.currentRootLayer.rootKey)
        }

        // The pages; the dialogs blur what is drawn here.
        Item {
            id: pages
            anchors.fill: parent

            // Below the screens: it moves the window wherever a screen takes no press.
            WindowMoveArea {
                anchors.left: parent.left
                anchors.right: parent.right
                height: 40
            }

            ViewEntry {
                id: forms
                anchors.fill: parent
                visible: !lyricsPage.coversBelow
            }

            // The lyrics page, over the forms.
            LyricsPageHost {
                id: lyricsPage
                anchors.fill: parent
                engine: Playback
                flightScope: forms
            }

            // Inside the pages, so the dialogs its views open blur it with them.
            TransportOverlayLayer {
                anchors.fill: parent
            }
        }

        // The selection page of songs handed over by a menu's "Select".
        SelectableSongListPage {
            id: handedOverSelection
        }
        Connections {
            target: SongListSelectionController
            function onOpenRequested(controller) {
                handedOverSelection.controller = controller
                handedOverSelection.open()
            }
        }

        // The bottom sheets of the option menus, below the dialogs they may open.
        OptionSheetLayer {
            anchors.fill: parent
        }

        DialogLayer {
            anchors.fill: parent
            backdropSource: pages
        }

        CenterOverlayLayer {
            anchors.fill: parent
        }

        WindowResizeEdges {
            anchors.fill: parent
        }
    }
}
