import QtQuick
import Vestrel

// The phone-style frame's floating bar (nothing without a current song): cover, the title
// and artist scrolling, play/pause and the queue sheet. A tap elsewhere opens the lyrics
// page.
Item {
    id: bar
    objectName: "playBar"

    TransportController { id: transport }

    visible: transport.hasSong
    implicitHeight: transport.hasSong ? 50 : 0

    GlassPanel {
        objectName: "playBarGlass"
        anchors.fill: parent
        clip: true

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: transport.openLyricsPage()
        }

        CoverArt {
            id: cover
            objectName: "playBarCover"
            x: 15
            anchors.verticalCenter: parent.verticalCenter
            size: 35
            radius: 3
            picture: transport.picture
            // Flies into the lyrics page's cover as the page opens, and back.
            flightTag: "cover"
        }

        MarqueeText {
            objectName: "playBarMarquee"
            anchors.left: cover.right
            anchors.leftMargin: 10
            anchors.right: buttons.left
            anchors.verticalCenter: parent.verticalCenter
            text: transport.titleAndArtist
            font.pixelSize: 16
            color: ColorManager.textColor.value
            restartKey: transport.songKey + bar.Window.width
        }

        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 15
            anchors.verticalCenter: parent.verticalCenter
            IconToolButton {
                objectName: "playBarPlayButton"
                width: 40
                iconSize: 25
                iconName: transport.playing ? "pause_circle_filled" : "play_circle_filled"
                onClicked: transport.togglePlay()
            }
            IconToolButton {
                objectName: "playBarQueueButton"
                width: 40
                iconSize: 30
                padding: 5
                iconName: "playlist_play"
                onClicked: TransportLayer.openQueueSheet()
            }
        }
    }
}
