import QtQuick
import Vestrel

// The desktop queue panel: the queue page on the context background over its base colour
// (changing over 250 ms), rounded 10 on its left side and square on its right.
Item {
    id: panel
    objectName: "playQueuePanel"

    signal closeRequested()

    clip: true

    Rectangle {
        anchors.fill: parent
        anchors.rightMargin: -radius
        radius: 10
        color: ColorManager.specificBgBaseColor
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: ColorManager.specificBgColor
            Behavior on color { ColorAnimation { duration: 250 } }
        }
    }
    // Taps on the panel stay on it.
    MouseArea { anchors.fill: parent }

    PlayQueuePage {
        anchors.fill: parent
        onCloseRequested: panel.closeRequested()
    }
}
