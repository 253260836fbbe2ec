import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// A flat, round button showing one Material icon in `iconColor`: the buttons of the bars.
Button {
    id: control

    property string iconName
    property real iconSize: 20
    property color iconColor: ColorManager.iconColor.value

    implicitWidth: iconSize + 16
    implicitHeight: iconSize + 16
    padding: 8
    flat: true
    activeFocusOnTab: true
    focusPolicy: Qt.StrongFocus

    contentItem: MaterialIcon {
        name: control.iconName
        size: control.iconSize
        color: control.iconColor
    }

    background: Rectangle {
        radius: width / 2
        color: Qt.rgba(control.iconColor.r, control.iconColor.g, control.iconColor.b,
                       control.down ? 0.16 : (control.hovered ? 0.08 : 0))
        border.width: control.visualFocus ? 2 : 0
        border.color: control.iconColor
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
