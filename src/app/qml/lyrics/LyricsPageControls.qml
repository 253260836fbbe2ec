import QtQuick
import QtQuick.Layouts
import Vestrel

// The controls of the desktop lyrics page for a width `blockWidth`: the seek bar, the
// transport row, and the speaker, volume and desktop-lyrics row.
Column {
    id: controls

    property real blockWidth
    property real contentHeight
    readonly property color foreground: ColorManager.lyricsPageForegroundColor.value

    width: blockWidth

    TransportController { id: transport }

    SeekBar {
        anchors.horizontalCenter: parent.horizontalCenter
        width: controls.blockWidth - 15
        height: 20
        sliderHeight: 10
        color: controls.foreground
    }

    RowLayout {
        width: controls.blockWidth
        height: 45
        spacing: 0
        PlayModeButton { iconSize: 25; iconColor: controls.foreground }
        Item { Layout.fillWidth: true }
        PreviousButton { iconSize: 25; iconColor: controls.foreground }
        PlayOrPauseButton { iconSize: 35; iconColor: controls.foreground }
        NextButton { iconSize: 25; iconColor: controls.foreground }
        Item { Layout.fillWidth: true }
        ShowPlayQueueButton { iconSize: 25; iconColor: controls.foreground }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        height: 40
        Item {
            width: 40
            height: 40
            MuteButton {
                anchors.centerIn: parent
                color: controls.foreground
            }
        }
        VolumeBar {
            width: 0.5 * controls.blockWidth
            height: 10
            anchors.verticalCenter: parent.verticalCenter
            color: controls.foreground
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
                onClicked: transport.showDesktopLyricsRemoved()
            }
        }
    }

    Item { width: 1; height: 0.02 * controls.contentHeight }
}
