import QtQuick
import Vestrel

// The first cell of a desktop row: the sound wave on the current song, a play button while
// hovered, else the row number.
Item {
    id: cell

    property int row: 0
    property bool hovered: false
    property bool isCurrent: false
    property bool playing: false
    // Advances with the playing position (SongListController.waveStep): the wave moves in
    // the frames the elapsed time draws anyway.
    property int waveStep: 0
    signal playRequested()

    width: 60
    height: 60

    // One bar of the wave: its height follows the step while playing, else it rests.
    component WaveBar: Rectangle {
        id: bar
        property int index: 0
        property bool playing: false
        property int waveStep: 0
        width: 4
        radius: 2
        anchors.bottom: parent.bottom
        color: ColorManager.iconColor.value
        height: bar.playing ? 8 + ((bar.index * 7 + bar.waveStep) % 4) * 5 : 8 + bar.index % 2 * 6
    }

    Row {
        anchors.centerIn: parent
        spacing: 3
        visible: cell.isCurrent
        WaveBar { index: 0; playing: cell.playing; waveStep: cell.waveStep }
        WaveBar { index: 1; playing: cell.playing; waveStep: cell.waveStep }
        WaveBar { index: 2; playing: cell.playing; waveStep: cell.waveStep }
        WaveBar { index: 3; playing: cell.playing; waveStep: cell.waveStep }
        height: 24
    }

    IconToolButton {
        objectName: "hoverPlay"
        anchors.centerIn: parent
        visible: !cell.isCurrent && cell.hovered
        iconName: "play_arrow"
        iconSize: 22
        onClicked: cell.playRequested()
    }

    Text {
        anchors.fill: parent
        visible: !cell.isCurrent && !cell.hovered
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: cell.row + 1
        elide: Text.ElideRight
        color: ColorManager.textColor.value
        font.pixelSize: 14
    }
}
