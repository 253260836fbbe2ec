import QtQuick
import Vestrel

// Centred messages and the loading spinner, above every page and dialog.
Item {
    id: layer

    // The loading overlay: swallows every pointer event until the last holder removes it.
    MouseArea {
        objectName: "loadingBarrier"
        anchors.fill: parent
        visible: CenterOverlay.loading
        enabled: visible
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        preventStealing: true
        onWheel: wheel => wheel.accepted = true

        LoadingSpinner {
            objectName: "loadingSpinner"
            anchors.centerIn: parent
            running: CenterOverlay.loading
            color: DialogColors.iconColor
        }
    }

    // Messages: later ones are drawn above earlier ones; each leaves after its own time.
    Repeater {
        model: CenterOverlay
        delegate: Rectangle {
            required property string text
            objectName: "centerMessage"
            anchors.centerIn: parent
            width: Math.min(CenterOverlay.messageMaxWidth, Math.ceil(label.contentWidth) + 32)
            height: Math.ceil(label.contentHeight) + 32
            radius: 8
            color: "black"

            Text {
                id: label
                objectName: "centerMessageText"
                x: 16
                y: 16
                // Wraps at the widest box; the box then shrinks to the longest line.
                width: CenterOverlay.messageMaxWidth - 32
                text: parent.text
                color: "white"
                font.pixelSize: 16
                wrapMode: Text.Wrap
            }
        }
    }
}
