import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Vestrel

// The queue panel that slides in from the right over a faint barrier: 75 pixels free at
// the top and 100 at the bottom of the window, 20 % of the window wide but at least 350,
// rounded 10 on its left side. A tap on the barrier closes it.
Popup {
    id: panel
    objectName: "playQueuePanel"

    TransportState { id: transport }

    readonly property real windowWidth: parent ? parent.width : 0
    readonly property real windowHeight: parent ? parent.height : 0

    parent: T.Overlay.overlay
    width: transport.queuePanelWidth(windowWidth)
    height: Math.max(0, windowHeight - 75 - 100)
    x: windowWidth - width
    y: 75
    padding: 0
    modal: true
    dim: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 25 / 255) }

    enter: Transition {
        NumberAnimation { property: "x"; from: panel.windowWidth; to: panel.windowWidth - panel.width; duration: PageRoutes.noSecondaryRouteMs; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "x"; from: panel.windowWidth - panel.width; to: panel.windowWidth; duration: PageRoutes.noSecondaryRouteMs; easing.type: Easing.InCubic }
    }

    background: Item {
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

    contentItem: PlayQueuePage {
        clip: true
        onCloseRequested: panel.close()
    }
}
