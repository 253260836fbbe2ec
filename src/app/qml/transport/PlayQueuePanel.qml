import QtQuick
import Vestrel

// The desktop queue panel: the queue page on the context background over its base colour
// (changing over 250 ms), rounded 10 on its left side and square on its right, with a
// soft edge where it lies over the pages.
Item {
    id: panel
    objectName: "playQueuePanel"

    signal closeRequested()

    Rectangle {
        anchors.fill: parent
        anchors.margins: -1
        anchors.leftMargin: -2
        anchors.rightMargin: -12
        radius: 12
        color: Qt.rgba(0, 0, 0, 0.10)
    }

    Item {
        anchors.fill: parent
        clip: true

        // Square on the right: the rounded surface reaches past the right edge.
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
    }

    // Taps on the panel stay on it.
    MouseArea { anchors.fill: parent }

    PlayQueuePage {
        anchors.fill: parent
        onCloseRequested: panel.closeRequested()
    }
}
