import QtQuick
import Vestrel

// The play mode (loop, shuffle, repeat one); a tap opens the chooser unless the queue is
// empty.
IconToolButton {
    id: button
    objectName: "playModeButton"

    TransportController { id: transport }

    iconName: ["repeat", "shuffle", "repeat_one"][transport.playMode] || "repeat"
    onClicked: transport.showPlayModeChooser()
}
