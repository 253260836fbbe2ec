import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// The rows of the home page, top to bottom: albums, most played, recently played and
// playlists, each under its title. Cover rows grow with the window.
Flickable {
    id: content
    objectName: "homeContent"

    property HomeController controller
    property bool narrow: false

    readonly property real extra: HomePages.extraSize(Window.width, Window.height)
    readonly property real coverSize: 150 + extra
    readonly property real coverRowHeight: 180 + extra
    readonly property real captionWidth: 140 + extra

    contentWidth: width
    contentHeight: column.height
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ListScrollBar {}

    Column {
        id: column
        width: content.width

        Repeater {
            model: [
                { key: "albums", textKey: "albums", covers: true },
                { key: "frequently", textKey: "mostPlayed", covers: false },
                { key: "recently", textKey: "recentlyPlayed", covers: false },
                { key: "playlists", textKey: "playlists", covers: true },
            ]

            Column {
                id: section
                required property var modelData
                required property int index
                width: parent ? parent.width : 0

                HomeRowTitle {
                    text: L10n.text[section.modelData.textKey]
                    rootKey: section.modelData.key
                }
                Item { width: 1; height: 10 }
                HomeRow {
                    objectName: "homeRow_" + section.modelData.key
                    width: section.width
                    height: section.modelData.covers ? content.coverRowHeight : 180
                    // The first card starts 20 from the edge: a 5 gap and the 15 between items.
                    leadingGap: section.modelData.covers ? 20 : 15
                    spacing: section.modelData.covers ? 15 : 0
                    arrowTop: section.modelData.covers ? content.extra / 2 + 55 : 67
                    searchVersion: content.controller ? content.controller.searchVersion : 0
                    model: {
                        if (!content.controller)
                            return []
                        switch (section.modelData.key) {
                        case "albums": return content.controller.albumEntries
                        case "frequently": return content.controller.frequentlyColumns
                        case "recently": return content.controller.recentlyColumns
                        default: return content.controller.playlistEntries
                        }
                    }
                    delegate: section.modelData.covers ? coverCard : songColumn
                }
                Item { width: 1; height: 15 }

                Component {
                    id: coverCard
                    HomeCoverCard {
                        coverSize: content.coverSize
                        captionWidth: content.captionWidth
                        onOpened: function (index) {
                            if (section.modelData.key === "albums")
                                content.controller.tapAlbum(index)
                            else
                                content.controller.tapPlaylist(index)
                        }
                    }
                }
                Component {
                    id: songColumn
                    HomeSongColumn {
                        controller: content.controller
                        songRow: section.modelData.key === "frequently" ? 0 : 1
                        narrow: content.narrow
                    }
                }
            }
        }

        // Keeps the last row clear of the floating play bar of the phone form.
        Item { width: 1; height: content.narrow ? 60 : 0 }
    }
}
