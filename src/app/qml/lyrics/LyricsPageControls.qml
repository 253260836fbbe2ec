import QtQuick
import Vestrel

// The controls of the desktop lyrics page for a width `blockWidth`: the seek bar, the
// transport row, and the speaker, volume and desktop-lyrics row.
Column {
    id: controls

    property LyricsPageActions actions
    property real blockWidth
    property real contentHeight
    readonly property color foreground: ColorManager.lyricsPageForegroundColor.value

    width: blockWidth

    TransportSlot {
        anchors.horizontalCenter: parent.horizontalCenter
        width: controls.blockWidth - 15
        height: 20
        actions: controls.actions
        typeName: "SeekBar"
        values: ({ height: 20, sliderHeight: 10, color: controls.foreground })
    }

    Item {
        width: controls.blockWidth
        height: 45
        TransportSlot {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            actions: controls.actions
            typeName: "PlayModeButton"
            values: ({ iconSize: 25, iconColor: controls.foreground })
        }
        Row {
            anchors.centerIn: parent
            Repeater {
                model: [["Skip2PreviousButton", 25], ["PlayOrPauseButton", 35], ["Skip2NextButton", 25]]
                TransportSlot {
                    required property var modelData
                    anchors.verticalCenter: parent.verticalCenter
                    actions: controls.actions
                    typeName: modelData[0]
                    values: ({ iconSize: modelData[1], iconColor: controls.foreground })
                }
            }
        }
        TransportSlot {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            actions: controls.actions
            typeName: "ShowPlayQueueButton"
            values: ({ iconSize: 25, iconColor: controls.foreground })
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        height: 40
        TransportSlot {
            width: 40
            anchors.verticalCenter: parent.verticalCenter
            actions: controls.actions
            typeName: "Speaker"
            values: ({ iconSize: 22, iconColor: controls.foreground })
        }
        TransportSlot {
            width: 0.5 * controls.blockWidth
            height: 10
            anchors.verticalCenter: parent.verticalCenter
            actions: controls.actions
            typeName: "VolumeBar"
            values: ({ color: controls.foreground })
        }
        Item {
            width: 40
            height: 40
            IconToolButton {
                objectName: "lyricsPageDesktopLyrics"
                anchors.centerIn: parent
                iconName: "subtitles"
                iconSize: 25
                iconColor: controls.foreground
                onClicked: controls.actions.desktopLyricsPressed()
            }
        }
    }

    Item { width: 1; height: 0.02 * controls.contentHeight }
}
