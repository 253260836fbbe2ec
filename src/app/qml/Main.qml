import QtQuick
import Vestrel

Rectangle {
    id: root
    color: "#FF202124"

    // Gamepad and keyboard focus input for everything the window shows.
    GamepadInputLayer {
        anchors.fill: parent
        focus: true

        Text {
            objectName: "programName"
            anchors.centerIn: parent
            text: L10n.text.vestrel
            color: "white"
            font.pixelSize: 32
            font.bold: true
        }
    }
}
