import QtQuick
import Vestrel

IconToolButton {
    objectName: "skip2NextButton"
    TransportState { id: transport }
    iconName: "skip_next"
    onClicked: transport.skipNext()
}
