import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// A filled header button of a song page: a text or an icon on the button colour, rounded 10.
Button {
    id: control

    property string iconName: ""

    height: 35
    leftPadding: 16
    rightPadding: 16
    focusPolicy: Qt.StrongFocus

    // The label is the first child: the content item stays deferred, so nothing in it has an id.
    contentItem: Item {
        implicitWidth: control.iconName !== "" ? 22 : children[0].implicitWidth
        implicitHeight: 22
        Text {
            anchors.centerIn: parent
            visible: control.iconName === ""
            text: control.text
            font.pixelSize: 14
            font.bold: true
            color: ColorManager.textColor.value
        }
        MaterialIcon {
            anchors.centerIn: parent
            visible: control.iconName !== ""
            name: control.iconName
            size: 22
            color: ColorManager.iconColor.value
        }
    }
    background: Rectangle {
        radius: 10
        color: ColorManager.buttonColor.value
        opacity: control.down ? 0.7 : (control.hovered ? 0.85 : 1)
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
