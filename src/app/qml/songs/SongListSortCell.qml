import QtQuick
import Vestrel

// A sorting cell of the desktop column header: its text and an up or down arrow for the
// active direction; clickable only where the list sorts.
Rectangle {
    id: cell

    property string text
    // 1 ascending, -1 descending, 0 none.
    property int arrow: 0
    signal clicked()

    height: 50
    radius: 5
    color: area.pressed && cell.enabled ? Qt.rgba(0.5, 0.5, 0.5, 0.2) : "transparent"

    // A narrow cell (the duration's) keeps its whole word beside the arrow: the text
    // shrinks a little before it is cut.
    Row {
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.leftMargin: 2
        width: parent.width - 4
        Text {
            objectName: "sortCellText"
            width: Math.min(implicitWidth, parent.width - (cell.arrow !== 0 ? sortArrow.width : 0))
            anchors.verticalCenter: parent.verticalCenter
            text: cell.text
            elide: Text.ElideRight
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 11
            color: ColorManager.textColor.value
            font.pixelSize: 14
        }
        MaterialIcon {
            id: sortArrow
            objectName: "sortArrow"
            visible: cell.arrow !== 0
            anchors.verticalCenter: parent.verticalCenter
            name: cell.arrow > 0 ? "arrow_upward" : "arrow_downward"
            size: 18
            color: ColorManager.iconColor.value
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: cell.enabled
        cursorShape: cell.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: cell.clicked()
    }
}
