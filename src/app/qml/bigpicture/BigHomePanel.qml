import QtQuick
import Vestrel

// The Home panel: up to six rows of cover cards (artists, albums, folders, most and
// recently played, playlists); rows without cards are left out.
FocusScope {
    id: panel

    property real topOffset: 0
    // Asks the form to show panel `page` of the strip.
    signal openPage(int page)

    readonly property bool narrow: PageRoutes.isTooNarrow(width)
    readonly property real cardSize: narrow ? 150 : 200
    readonly property real inset: narrow ? 20 : 40

    // Entering the panel: back to the card that had focus, else the first shown row.
    function ensureFocus() {
        const item = Window.activeFocusItem
        if (!item || item === panel || !item.visible)
            focusFirst()
    }

    function focusFirst() {
        for (const row of [artistsRow, albumsRow, foldersRow, frequentlyRow, recentlyRow, playlistsRow]) {
            if (row.visible) {
                row.forceActiveFocus()
                return
            }
        }
        panel.forceActiveFocus()
    }

    Flickable {
        id: page
        objectName: "bigHomePage"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height
        topMargin: panel.topOffset + 75
        bottomMargin: panel.topOffset + 75
        boundsBehavior: Flickable.StopAtBounds
        clip: false

        BigCenterScroller {
            id: homeScroller
            flickable: page
            duration: 150
        }

        Column {
            id: column
            width: page.width
            spacing: 10
            BigHomeRow {
                id: artistsRow
                kind: "artists"
                title: L10n.text.artists
                coverSize: panel.cardSize
                inset: panel.inset
                pageScroller: homeScroller
                focus: true
                onOpenPanel: panel.openPage(2)
            }
            BigHomeRow {
                id: albumsRow
                kind: "albums"
                title: L10n.text.albums
                coverSize: panel.cardSize
                inset: panel.inset
                pageScroller: homeScroller
                onOpenPanel: panel.openPage(3)
            }
            BigHomeRow {
                id: foldersRow
                kind: "folders"
                title: L10n.text.folders
                coverSize: panel.cardSize
                inset: panel.inset
                pageScroller: homeScroller
                onOpenPanel: panel.openPage(4)
            }
            BigHomeRow {
                id: frequentlyRow
                kind: "frequently"
                title: L10n.text.mostPlayed
                coverSize: panel.cardSize
                inset: panel.inset
                pageScroller: homeScroller
                onOpenPanel: panel.openPage(5)
            }
            BigHomeRow {
                id: recentlyRow
                kind: "recently"
                title: L10n.text.recentlyPlayed
                coverSize: panel.cardSize
                inset: panel.inset
                pageScroller: homeScroller
                onOpenPanel: panel.openPage(6)
            }
            BigHomeRow {
                id: playlistsRow
                kind: "playlists"
                title: L10n.text.playlists
                coverSize: panel.cardSize
                inset: panel.inset
                pageScroller: homeScroller
                onOpenPanel: panel.openPage(7)
            }
        }
    }
}
