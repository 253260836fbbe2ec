import QtQuick
import Vestrel

// Shuffle, play and select, as the detail pages' headers and cover columns show them.
Row {
    id: buttons

    property real playSize: 30
    property bool withSelect: true
    signal shuffle()
    signal play()
    signal select()

    spacing: 6
    BigIconButton {
        objectName: "bigShuffleButton"
        anchors.verticalCenter: parent.verticalCenter
        iconName: "shuffle"
        iconSize: 28
        onClicked: buttons.shuffle()
    }
    BigIconButton {
        objectName: "bigPlayButton"
        anchors.verticalCenter: parent.verticalCenter
        iconName: buttons.playSize > 40 ? "play_circle_filled" : "play_arrow"
        iconSize: buttons.playSize
        onClicked: buttons.play()
    }
    BigIconButton {
        objectName: "bigSelectButton"
        visible: buttons.withSelect
        anchors.verticalCenter: parent.verticalCenter
        iconName: "playlist_add_check"
        iconSize: 27
        onClicked: buttons.select()
    }
}
