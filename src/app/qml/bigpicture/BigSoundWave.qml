import QtQuick
import Vestrel

// The sound-wave mark of the playing song's row: its bars move while `playing`.
Row {
    id: wave
    property bool playing: false
    property color color: ColorManager.iconColor.value
    property real size: 35

    width: size
    height: size
    spacing: size / 9
    Repeater {
        model: 4
        Rectangle {
            id: bar
            property real level: [0.55, 0.9, 0.7, 0.4][index]
            anchors.verticalCenter: parent.verticalCenter
            width: wave.size / 6
            height: wave.size * level
            radius: width / 2
            color: wave.color
            SequentialAnimation on level {
                running: wave.playing
                loops: Animation.Infinite
                NumberAnimation { to: 0.25; duration: 260 + index * 70; easing.type: Easing.InOutSine }
                NumberAnimation { to: 0.95; duration: 300 + index * 50; easing.type: Easing.InOutSine }
            }
        }
    }
}
