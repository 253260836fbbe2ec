import QtQuick
import Vestrel

// A row of the selection page: the check box, the song (a tap toggles it) and, while the
// list may be reordered, a drag handle that moves the row in the source.
Item {
    id: tile
    objectName: "selectableTile"

    required property int index
    required property string songId
    required property string title
    required property string artist
    required property string album
    required property bool selected
    required property bool favorite
    required property var picture
    required property int playCount

    property SongListController controller
    property bool reorderable: false
    property ListView view

    height: 60
    z: handleArea.drag.active ? 10 : 0

    Item {
        id: surface
        width: tile.width
        height: tile.height

        SongListCheckBox {
            id: box
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            checked: tile.selected
            onToggled: tile.controller.toggleRow(tile.index)
        }
        MouseArea {
            anchors.left: box.right
            anchors.leftMargin: 8
            anchors.right: handle.left
            height: parent.height
            onClicked: tile.controller.toggleRow(tile.index)
        }
        CoverArt {
            id: cover
            anchors.left: box.right
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            size: 40
            width: 40
            height: 40
            radius: 4
            picture: tile.picture
        }
        Column {
            anchors.left: cover.right
            anchors.leftMargin: 12
            anchors.right: countBox.left
            anchors.verticalCenter: parent.verticalCenter
            Text {
                width: parent.width
                text: tile.title
                elide: Text.ElideRight
                font.pixelSize: 15
                readonly property bool current: tile.controller && tile.controller.currentSongId === tile.songId
                font.bold: current
                color: current ? ColorManager.highlightTextColor.value : ColorManager.textColor.value
            }
            Text {
                width: parent.width
                text: (tile.favorite ? "\u2605 " : "") + tile.artist + " - " + tile.album
                elide: Text.ElideRight
                font.pixelSize: 12
                color: ColorManager.textColor.value
            }
        }
        // Most Played: the play count in a box 60 wide.
        Item {
            id: countBox
            anchors.right: handle.left
            anchors.verticalCenter: parent.verticalCenter
            width: tile.controller && tile.controller.showsPlayCount ? 60 : 0
            height: parent.height
            SongPlayCount {
                visible: parent.width > 0
                anchors.centerIn: parent
                count: tile.playCount
            }
        }
        Item {
            id: handle
            objectName: "dragHandle"
            anchors.right: parent.right
            width: tile.reorderable ? 60 : 20
            height: 50
            anchors.verticalCenter: parent.verticalCenter
            MaterialIcon {
                anchors.centerIn: parent
                visible: tile.reorderable
                name: "reorder"
                size: 24
                color: ColorManager.iconColor.value
            }
            MouseArea {
                id: handleArea
                anchors.fill: parent
                enabled: tile.reorderable
                drag.target: surface
                drag.axis: Drag.YAxis
                drag.threshold: 0
                onReleased: {
                    const count = tile.view ? tile.view.count : 1
                    const target = Math.max(0, Math.min(count - 1, tile.index + Math.round(surface.y / tile.height)))
                    const from = tile.index
                    surface.y = 0
                    tile.controller.moveSong(from, target)
                }
            }
        }
    }
}
