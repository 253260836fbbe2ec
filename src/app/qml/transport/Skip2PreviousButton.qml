import QtQuick
import Vestrel

IconToolButton {
    objectName: "skip2PreviousButton"
    TransportState { id: transport }
    iconName: "skip_previous"
    onClicked: transport.skipPrevious()
}
