import QtQuick
import Vestrel

// A row of the phone list form, 64 high: the cover (50, rounded 5), the name and, on the
// playlists page, the number of songs. The row takes the keyboard focus; Enter (or the
// gamepad's activation) opens it like a tap.
Item {
    id: tile
    objectName: "collectionTile"

    required property int index
    required property string name
    required property var picture
    required property string flightTag
    required property string subtitle
    signal tapped()

    height: 64
    activeFocusOnTab: true
    Keys.onReturnPressed: tile.tapped()
    Gamepad.onActivated: tile.tapped()

    FocusHighlight {}

    CoverArt {
        id: cover
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        size: 50
        radius: 5
        picture: tile.picture
        flightTag: tile.flightTag
    }
    Column {
        anchors.left: cover.right
        anchors.leftMargin: 16
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        Text {
            objectName: "collectionTileName"
            width: parent.width
            text: tile.name
            maximumLineCount: 1
            elide: Text.ElideRight
            font.pixelSize: 16
            color: ColorManager.textColor.value
        }
        Text {
            objectName: "collectionTileSubtitle"
            width: parent.width
            visible: tile.subtitle !== ""
            text: tile.subtitle
            maximumLineCount: 1
            elide: Text.ElideRight
            font.pixelSize: 13
            color: ColorManager.textColor.value
            opacity: 0.7
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.tapped()
    }
}
