import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// A raised button with a filled, rounded background; the shared dialogs use it.
Button {
    id: control

    property color backgroundColor: DialogColors.buttonColor
    property color foregroundColor: DialogColors.textColor

    implicitHeight: 38
    leftPadding: 20
    rightPadding: 20
    font.pixelSize: 14
    font.weight: Font.DemiBold

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.foregroundColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: 88
        radius: height / 2
        color: control.down ? Qt.darker(control.backgroundColor, 1.12)
                            : control.hovered ? Qt.darker(control.backgroundColor, 1.05)
                                              : control.backgroundColor
        border.width: control.visualFocus ? 2 : 0
        border.color: control.foregroundColor
    }
}
