import QtQuick
import Vestrel

Rectangle {
    id: root
    color: "#FF202124"

    Text {
        objectName: "programName"
        anchors.centerIn: parent
        text: L10n.text.vestrel
        color: "white"
        font.pixelSize: 32
        font.bold: true
    }

    CenterOverlayLayer {
        anchors.fill: parent
    }
}
