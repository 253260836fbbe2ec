import QtQuick
import Vestrel

// A round icon button of the big-picture form: its focus ring shows whenever it has focus,
// since the form is driven by keyboard and gamepad.
IconToolButton {
    id: control
    iconSize: 26
    background: Rectangle {
        radius: width / 2
        color: Qt.rgba(control.iconColor.r, control.iconColor.g, control.iconColor.b,
                       control.down ? 0.2 : (control.hovered || control.activeFocus ? 0.12 : 0))
        border.width: control.activeFocus ? 2 : 0
        border.color: control.iconColor
    }
}
