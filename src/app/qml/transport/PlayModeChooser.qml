import QtQuick
import Vestrel

// The play-mode chooser (300 x 170): loop, shuffle and repeat one, the current mode
// checked; a tap closes the dialog with the row's mode.
Item {
    id: root
    objectName: "playModeChooser"

    property DialogRequest dialog

    implicitWidth: 300
    implicitHeight: 170

    TransportController { id: transport }

    function choose(mode) {
        if (root.dialog)
            root.dialog.close(mode)
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 20
        Repeater {
            // Each row carries the transport that knows the current mode, and what a tap does.
            model: [
                { icon: "repeat", text: L10n.text.loop, transport: transport, choose: root.choose },
                { icon: "shuffle", text: L10n.text.shuffle, transport: transport, choose: root.choose },
                { icon: "repeat_one", text: L10n.text.repeat, transport: transport, choose: root.choose }
            ]
            Rectangle {
                id: modeRow
                required property var modelData
                required property int index
                readonly property TransportController transport: modelData.transport
                objectName: "playModeRow"
                width: parent.width
                height: 50
                radius: 8
                color: area.containsMouse ? Qt.rgba(0.5, 0.5, 0.5, 0.15) : "transparent"

                MaterialIcon {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: modeRow.modelData.icon
                    size: 24
                    color: ColorManager.specificIconColor
                }
                Text {
                    x: 50
                    anchors.verticalCenter: parent.verticalCenter
                    text: modeRow.modelData.text
                    color: ColorManager.specificTextColor
                    font.pixelSize: 16
                }
                MaterialIcon {
                    objectName: "playModeCheck"
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    visible: modeRow.transport.playMode === modeRow.index
                    name: "check"
                    size: 22
                    color: ColorManager.specificIconColor
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: modeRow.modelData.choose(modeRow.index)
                }
            }
        }
    }
}
