import QtQuick
import Vestrel

IconToolButton {
    objectName: "skip2PreviousButton"
    TransportController { id: transport }
    iconName: "skip_previous"
    onClicked: transport.skipPrevious()
}
