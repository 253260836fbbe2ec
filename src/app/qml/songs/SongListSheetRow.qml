import QtQuick
import Vestrel

// A compact row of the phone song sheets: an optional icon, the text, a check mark.
Rectangle {
    id: row

    property string iconName: ""
    property string text
    property bool bold: false
    property bool checked: false
    signal clicked()

    height: 48
    color: area.pressed ? Qt.rgba(0.5, 0.5, 0.5, 0.15) : "transparent"

    MaterialIcon {
        id: icon
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        visible: row.iconName !== ""
        name: row.iconName
        size: 22
        color: ColorManager.iconColor.value
    }
    Text {
        anchors.left: row.iconName !== "" ? icon.right : parent.left
        anchors.leftMargin: 16
        anchors.right: check.left
        anchors.verticalCenter: parent.verticalCenter
        text: row.text
        elide: Text.ElideRight
        font.pixelSize: 15
        font.bold: row.bold
        color: ColorManager.textColor.value
    }
    MaterialIcon {
        id: check
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        visible: row.checked
        name: "check"
        size: 20
        color: ColorManager.iconColor.value
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: row.clicked()
    }
}
