import QtQuick
import Vestrel

// A round button floating over a list: its icon on an opaque disc of the panel colour with a
// faint outline, so the rows scrolling beneath never show through it.
IconToolButton {
    id: control

    readonly property color disc: ColorManager.panelColor.value

    iconSize: 24
    implicitWidth: 44
    implicitHeight: 44

    background: Rectangle {
        objectName: "floatingButtonDisc"
        radius: width / 2
        color: Qt.rgba(control.disc.r, control.disc.g, control.disc.b, 1)
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? control.iconColor
                                          : Qt.rgba(control.iconColor.r, control.iconColor.g, control.iconColor.b, 0.2)

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Qt.rgba(control.iconColor.r, control.iconColor.g, control.iconColor.b,
                           control.down ? 0.16 : (control.hovered ? 0.08 : 0))
        }
    }
}
