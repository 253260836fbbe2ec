import QtQuick
import Vestrel

// A cover of a collection grid with its name under it: the cover is as wide as the cell and
// rounded by a tenth of it; the name sits in a box 10 narrower, on one line. The cover takes
// the keyboard focus; Enter (or the gamepad's activation) opens it like a tap.
Item {
    id: cell
    objectName: "collectionCell"

    property string name
    property var picture
    // The tag of the cover's flight into the page it opens.
    property string flightTag
    signal tapped()

    CoverArt {
        id: cover
        objectName: "collectionCover"
        width: cell.width
        height: cell.width
        size: cell.width
        // Decoded at the size drawn: a grid draws many covers in every frame of a scroll.
        decodeScale: Screen.devicePixelRatio
        radius: cell.width / 10
        picture: cell.picture
        flightTag: cell.flightTag
        activeFocusOnTab: true
        Keys.onReturnPressed: cell.tapped()
        Gamepad.onActivated: cell.tapped()

        Rectangle {
            anchors.fill: parent
            radius: cover.radius
            color: "transparent"
            border.width: cover.activeFocus && (cover.visualFocus === true || Gamepad.alwaysHighlightFocus) ? 3 : 0
            border.color: ColorManager.iconColor.value
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: cell.tapped()
        }
    }

    Text {
        objectName: "collectionName"
        anchors.top: cover.bottom
        anchors.topMargin: 5
        anchors.horizontalCenter: parent.horizontalCenter
        width: cell.width - 10
        horizontalAlignment: Text.AlignHCenter
        text: cell.name
        maximumLineCount: 1
        elide: Text.ElideRight
        font.pixelSize: 14
        color: ColorManager.textColor.value
    }
}
