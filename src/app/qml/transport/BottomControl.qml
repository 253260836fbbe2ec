import QtQuick
import Vestrel

// The desktop bar across the bottom (75 high, parts 2 : 3 : 2): the current song, the
// transport buttons over the seek bar, and desktop lyrics, speaker and volume.
Rectangle {
    id: bar
    objectName: "bottomControl"

    implicitHeight: 75
    color: ColorManager.bottomColor.value
    Behavior on color { ColorAnimation { duration: 200 } }

    TransportController { id: transport }

    readonly property real unit: width / 7

    // currentSongTile
    Item {
        id: songTile
        objectName: "currentSongTile"
        x: 0
        width: bar.unit * 2
        height: bar.height

        Rectangle {
            id: tileSurface
            anchors.fill: parent
            anchors.margins: 6
            radius: 10
            color: "transparent"

            CoverArt {
                id: cover
                objectName: "bottomCover"
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                size: 50
                radius: 5
                picture: transport.picture
                // Flies into the lyrics page's cover as the page opens, and back.
                flightTag: "cover"
            }
            Column {
                anchors.left: cover.right
                anchors.leftMargin: 14
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    objectName: "bottomTitle"
                    width: parent.width
                    text: transport.title
                    color: ColorManager.textColor.value
                    font.pixelSize: 15
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    objectName: "bottomSubtitle"
                    width: parent.width
                    visible: transport.hasSong
                    text: transport.subtitle
                    color: ColorManager.textColor.value
                    opacity: 0.8
                    font.pixelSize: 13
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: transport.openLyricsPage()
            }
        }
    }

    // playControls over bottomSeekBar
    Item {
        objectName: "playControlsArea"
        x: bar.unit * 2
        width: bar.unit * 3
        height: bar.height

        Row {
            id: controls
            objectName: "playControls"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 2
            spacing: 6
            PlayModeButton { iconSize: 25; anchors.verticalCenter: parent.verticalCenter }
            PreviousButton { iconSize: 25; anchors.verticalCenter: parent.verticalCenter }
            PlayOrPauseButton { iconSize: 35; anchors.verticalCenter: parent.verticalCenter }
            NextButton { iconSize: 25; anchors.verticalCenter: parent.verticalCenter }
            ShowPlayQueueButton { iconSize: 25; anchors.verticalCenter: parent.verticalCenter }
        }

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: controls.bottom
            anchors.topMargin: -6
            width: Math.min(400, parent.width)
            height: 20
            SeekBar {
                id: seekBar
                objectName: "bottomSeekBar"
                anchors.fill: parent
                sliderHeight: 10
            }
        }
    }

    // otherControls
    Row {
        objectName: "otherControls"
        anchors.right: parent.right
        anchors.rightMargin: 30
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        IconToolButton {
            objectName: "desktopLyricsButton"
            anchors.verticalCenter: parent.verticalCenter
            iconName: "subtitles"
            iconSize: 25
            onClicked: transport.showDesktopLyricsRemoved()
        }
        MuteButton {
            anchors.verticalCenter: parent.verticalCenter
            color: ColorManager.iconColor.value
        }
        VolumeBar {
            anchors.verticalCenter: parent.verticalCenter
            width: 120
            height: 20
            color: ColorManager.volumeBarColor.value
        }
    }
}
