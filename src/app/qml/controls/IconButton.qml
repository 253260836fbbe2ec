import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// A flat, round button that shows one of PathIcon's icons.
Button {
    id: control

    property string iconName
    property real iconSize: 24
    property color iconColor: DialogColors.textColor

    implicitWidth: iconSize + 12
    implicitHeight: iconSize + 12
    padding: 6
    flat: true

    contentItem: PathIcon {
        name: control.iconName
        size: control.iconSize
        color: control.iconColor
    }

    background: Rectangle {
        radius: width / 2
        color: control.down ? Qt.rgba(control.iconColor.r, control.iconColor.g, control.iconColor.b, 0.16)
                            : control.hovered ? Qt.rgba(control.iconColor.r, control.iconColor.g, control.iconColor.b, 0.08)
                                              : "transparent"
        border.width: control.visualFocus ? 2 : 0
        border.color: control.iconColor
    }
}
