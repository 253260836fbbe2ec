import QtQuick
import Vestrel

// The body of a bottom sheet: rounded 10 at the top, the page colour over its base colour
// (following the playing song in the vivid theme), min(height, 60 % of the window) high.
Item {
    id: sheet

    default property alias content: body.data
    // Asked height; 500 when not set.
    property real sheetHeight: 500

    width: parent ? parent.width : 0
    height: Math.min(sheetHeight > 0 ? sheetHeight : 500, 0.6 * (Window.height > 0 ? Window.height : 0))
    clip: true

    Rectangle {
        id: base
        anchors.fill: parent
        anchors.bottomMargin: -radius
        radius: 10
        color: ColorManager.specificBgBaseColor

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: ColorManager.specificBgColor
        }
    }

    Item {
        id: body
        anchors.fill: parent
    }
}
