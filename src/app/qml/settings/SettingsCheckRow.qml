import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// A dialog row with its text and a trailing check mark while `ticked`.
ItemDelegate {
    id: row

    property string label
    property bool ticked: false
    property bool bold: false

    width: parent ? parent.width : 0
    height: 44
    activeFocusOnTab: true
    background: Rectangle {
        radius: 8
        color: row.down || row.hovered || row.visualFocus ? Qt.rgba(0.5, 0.5, 0.5, 0.18) : "transparent"
    }
    contentItem: Item {
        Text {
            anchors.left: parent.left
            anchors.right: parent.right
            // Clear of the check mark's box at the right edge.
            anchors.rightMargin: 22
            anchors.verticalCenter: parent.verticalCenter
            text: row.label
            color: DialogColors.textColor
            font.pixelSize: 15
            font.bold: row.bold
            elide: Text.ElideRight
        }
        MaterialIcon {
            objectName: "rowCheck"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: row.ticked
            name: "check"
            size: 22
            color: DialogColors.iconColor
        }
    }
}
