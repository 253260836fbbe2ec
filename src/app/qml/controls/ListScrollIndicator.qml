import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// The phone lists' vertical scroll indicator: a thin bar, never shorter than 40 pixels,
// shown while the list moves.
ScrollIndicator {
    id: indicator
    objectName: "listScrollIndicator"
    minimumSize: availableHeight > 0 ? Math.min(1, 40 / availableHeight) : 0
    padding: 2

    contentItem: Rectangle {
        objectName: "listScrollIndicatorBar"
        implicitWidth: 4
        implicitHeight: 40
        radius: 2
        color: ColorManager.textColor.value
        opacity: indicator.active && indicator.size < 1 ? 0.5 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }
}
