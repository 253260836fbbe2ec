import QtQuick
import Vestrel

// The glass of the play bars: 50 high, fully rounded, tinted with the glass colour, with a
// faint light edge.
Rectangle {
    radius: 25
    color: ColorManager.glassColor.value
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.18)
    Behavior on color { ColorAnimation { duration: 200 } }
}
