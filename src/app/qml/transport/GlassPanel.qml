import QtQuick
import Vestrel

// The glass of the play bars: fully rounded, a frosted base of the page colour (so the
// rows scrolling beneath do not show through the texts) tinted with the glass colour,
// with a faint light edge. Where the page colour is opaque (light and dark) so is the base.
Rectangle {
    radius: height / 2
    color: Qt.rgba(base.r, base.g, base.b, Math.max(0.88, base.a))

    readonly property color base: ColorManager.pageBackgroundColor.value

    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        color: ColorManager.glassColor.value
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.18)
        Behavior on color { ColorAnimation { duration: 200 } }
    }
}
