import QtQuick
import Vestrel

// A phone song tile, 60 high: the cover, the title (bold in the highlight colour for the
// current song), a star for favourites and "artist - album", and the options button.
Item {
    id: tile
    objectName: "songTile"

    required property int index
    required property string songId
    required property string title
    required property string artist
    required property string album
    required property bool favorite
    required property var picture
    required property int playCount

    property SongListController controller
    readonly property bool isCurrent: tile.controller !== null && tile.controller.currentSongId !== "" && tile.controller.currentSongId === songId

    height: 60

    MouseArea {
        anchors.fill: parent
        onClicked: tile.controller.playFromRow(tile.index)
    }

    CoverArt {
        id: cover
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        size: 40
        width: 40
        height: 40
        radius: 4
        picture: tile.picture
    }
    Column {
        anchors.left: cover.right
        anchors.leftMargin: 16
        anchors.right: countBox.left
        anchors.verticalCenter: parent.verticalCenter
        Text {
            objectName: "songTileTitle"
            width: parent.width
            text: tile.title
            elide: Text.ElideRight
            font.pixelSize: 15
            font.bold: tile.isCurrent
            color: tile.isCurrent ? ColorManager.highlightTextColor.value : ColorManager.textColor.value
        }
        Row {
            width: parent.width
            Item {
                visible: tile.favorite
                width: 20
                height: 15
                MaterialIcon { name: "star"; size: 15; color: "#F44336" }
            }
            Text {
                width: parent.width - (tile.favorite ? 20 : 0)
                text: tile.artist + " - " + tile.album
                elide: Text.ElideRight
                font.pixelSize: 12
                color: ColorManager.textColor.value
                opacity: 0.8
            }
        }
    }
    // Most Played: the play count beside the options button, together 100 wide.
    Item {
        id: countBox
        anchors.right: options.left
        anchors.verticalCenter: parent.verticalCenter
        width: tile.controller && tile.controller.showsPlayCount ? 100 - options.width - 8 : 0
        height: parent.height
        SongPlayCount {
            visible: parent.width > 0
            anchors.centerIn: parent
            count: tile.playCount
        }
    }
    IconToolButton {
        id: options
        objectName: "songOptionsButton"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        iconName: "more_vert"
        iconSize: 20
        onClicked: {
            CenterOverlay.tryVibrate()
            tile.controller.showSongOptions(options, tile.index)
        }
    }
}
