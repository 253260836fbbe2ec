import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// The desktop lists' vertical scroll bar: a handle never shorter than 48 pixels, however
// long the list, shown while the list moves or the pointer is over the bar, and dragged to
// move through the list.
ScrollBar {
    id: bar
    objectName: "listScrollBar"
    minimumSize: availableHeight > 0 ? Math.min(1, 48 / availableHeight) : 0
    padding: 2

    contentItem: Rectangle {
        objectName: "listScrollBarHandle"
        implicitWidth: bar.hovered || bar.pressed ? 10 : 8
        implicitHeight: 48
        radius: width / 2
        color: ColorManager.textColor.value
        opacity: bar.size >= 1 ? 0 : bar.pressed ? 0.7 : bar.hovered ? 0.55 : bar.active ? 0.4 : 0
        Behavior on implicitWidth { NumberAnimation { duration: 100 } }
        Behavior on opacity { NumberAnimation { duration: 300 } }
    }
}
