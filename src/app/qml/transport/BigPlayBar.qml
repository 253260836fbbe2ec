import QtQuick
import Vestrel

// The big-picture form's bar (at most 750 wide): the transport buttons when offered more
// than 450 pixels, then the current song; a tap on the song opens the lyrics page.
Item {
    id: bar
    objectName: "bigPlayBar"

    TransportController { id: transport }

    readonly property bool showsButtons: transport.bigBarShowsButtons(width)

    implicitWidth: 750
    implicitHeight: 50

    GlassPanel {
        anchors.fill: parent
    }

    Row {
        id: buttons
        objectName: "bigPlayBarButtons"
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        visible: bar.showsButtons
        width: visible ? implicitWidth : 0
        PlayModeButton { iconSize: 20; anchors.verticalCenter: parent.verticalCenter }
        PreviousButton { iconSize: 20; anchors.verticalCenter: parent.verticalCenter }
        PlayOrPauseButton { iconSize: 30; anchors.verticalCenter: parent.verticalCenter }
        NextButton { iconSize: 20; anchors.verticalCenter: parent.verticalCenter }
        ShowPlayQueueButton { iconSize: 20; anchors.verticalCenter: parent.verticalCenter }
    }

    Item {
        id: songArea
        objectName: "bigPlayBarSong"
        anchors.left: bar.showsButtons ? buttons.right : parent.left
        anchors.leftMargin: bar.showsButtons ? 0 : 15
        anchors.right: parent.right
        height: parent.height

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: transport.openLyricsPage()
        }
        CoverArt {
            id: cover
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            size: 40
            radius: 4
            picture: transport.picture
            // Flies into the lyrics page's cover as the page opens, and back.
            flightTag: "cover"
        }
        Column {
            anchors.left: cover.right
            anchors.leftMargin: 10
            anchors.right: parent.right
            anchors.rightMargin: 25
            anchors.verticalCenter: parent.verticalCenter
            Text {
                objectName: "bigPlayBarTitle"
                width: parent.width
                text: transport.title
                color: ColorManager.textColor.value
                font.pixelSize: 15
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                width: parent.width
                text: transport.subtitle
                color: ColorManager.textColor.value
                opacity: 0.8
                font.pixelSize: 13
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
}
