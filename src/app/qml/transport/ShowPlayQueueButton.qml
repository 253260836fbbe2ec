import QtQuick
import Vestrel

// Slides the queue panel in from the right unless the queue is empty.
IconToolButton {
    objectName: "showPlayQueueButton"
    TransportController { id: transport }
    iconName: "queue_music"
    onClicked: {
        if (!transport.queueEmpty)
            TransportLayer.openQueuePanel()
    }
}
