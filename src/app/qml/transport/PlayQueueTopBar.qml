import QtQuick
import Vestrel

// The header of the queue views: the title, then reverse, play mode, locate and clear.
Item {
    id: bar
    objectName: "playQueueTopBar"

    property PlayQueueController controller
    property real titleSize: 20
    signal locateRequested()

    implicitHeight: 40

    Text {
        objectName: "playQueueTitle"
        anchors.left: parent.left
        anchors.leftMargin: 15
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: buttons.left
        anchors.rightMargin: 8
        text: L10n.text.playQueue
        color: ColorManager.specificTextColor
        font.pixelSize: bar.titleSize
        font.weight: Font.Bold
        elide: Text.ElideRight
    }
    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        IconToolButton {
            objectName: "reverseButton"
            iconName: "swap_vert"
            iconColor: ColorManager.specificIconColor
            onClicked: bar.controller.reverse()
        }
        PlayModeButton {
            iconColor: ColorManager.specificIconColor
        }
        IconToolButton {
            objectName: "locateButton"
            iconName: "my_location"
            iconColor: ColorManager.specificIconColor
            onClicked: bar.locateRequested()
        }
        IconToolButton {
            objectName: "clearButton"
            iconName: "delete"
            iconColor: ColorManager.specificIconColor
            onClicked: bar.controller.askToClear()
        }
    }
}
