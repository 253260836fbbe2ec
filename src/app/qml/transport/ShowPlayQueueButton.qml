import QtQuick
import Vestrel

// Slides the queue panel in from the right unless the queue is empty.
IconToolButton {
    id: button
    objectName: "showPlayQueueButton"
    TransportState { id: transport }
    iconName: "queue_music"
    onClicked: {
        if (transport.queueEmpty)
            return
        panelLoader.active = true
        panelLoader.item.open()
    }

    Loader {
        id: panelLoader
        active: false
        sourceComponent: PlayQueuePanel {
            onClosed: panelLoader.active = false
        }
    }
}
