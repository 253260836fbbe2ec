import QtQuick
import Vestrel

IconToolButton {
    objectName: "skip2NextButton"
    TransportController { id: transport }
    iconName: "skip_next"
    onClicked: transport.skipNext()
}
