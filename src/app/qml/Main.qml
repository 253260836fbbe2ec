import QtQuick
import Vestrel

Rectangle {
    id: root
    color: "#FF202124"

    // Gamepad and keyboard focus input for everything the window shows.
    GamepadInputLayer {
        anchors.fill: parent
        focus: true

        // The pages; the dialogs blur what is drawn here.
        Item {
            id: pages
            anchors.fill: parent

            WindowMoveArea {
                anchors.left: parent.left
                anchors.right: parent.right
                height: 40
            }

            Text {
                objectName: "programName"
                anchors.centerIn: parent
                text: L10n.text.vestrel
                color: "white"
                font.pixelSize: 32
                font.bold: true
            }
        }

        // The bottom sheets of the option menus, below the dialogs they may open.
        OptionSheetLayer {
            anchors.fill: parent
        }

        DialogLayer {
            anchors.fill: parent
            backdropSource: pages
        }

        CenterOverlayLayer {
            anchors.fill: parent
        }

        WindowResizeEdges {
            anchors.fill: parent
        }
    }
}
