import QtQuick
import Vestrel

// Pause while playing, play otherwise; a tap toggles. In the big-picture form it takes the
// keyboard focus when it is made.
IconToolButton {
    id: button
    objectName: "playOrPauseButton"

    TransportController { id: transport }

    iconName: transport.playing ? "pause" : "play_arrow"
    focus: transport.bigPicture
    onClicked: transport.togglePlay()
    Component.onCompleted: if (focus) forceActiveFocus()
}
