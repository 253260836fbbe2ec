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

    // Entering the panel: back to the card that had focus, else the first shown row.
    function ensureFocus() {
        const item = Window.activeFocusItem
        if (!item || item === panel || !item.visible)
            focusFirst()
    }

    function focusFirst() {
        for (let i = 0; i < rows.count; ++i) {
            const row = rows.itemAt(i)
            if (row && row.visible) {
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
            Repeater {
                id: rows
                model: [
                    { kind: "artists", title: L10n.text.artists, page: 2 },
                    { kind: "albums", title: L10n.text.albums, page: 3 },
                    { kind: "folders", title: L10n.text.folders, page: 4 },
                    { kind: "frequently", title: L10n.text.mostPlayed, page: 5 },
                    { kind: "recently", title: L10n.text.recentlyPlayed, page: 6 },
                    { kind: "playlists", title: L10n.text.playlists, page: 7 }
                ]
                BigHomeRow {
                    kind: modelData.kind
                    title: modelData.title
                    coverSize: panel.narrow ? 150 : 200
                    inset: panel.narrow ? 20 : 40
                    pageScroller: homeScroller
                    focus: index === 0
                    onOpenPanel: panel.openPage(modelData.page)
                }
            }
        }
    }
}
