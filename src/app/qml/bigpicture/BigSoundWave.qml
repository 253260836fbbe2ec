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
            required property int index
            // The wave itself: the repeater's bars are its children.
            readonly property BigSoundWave owner: parent as BigSoundWave
            property real level: [0.55, 0.9, 0.7, 0.4][bar.index]
            anchors.verticalCenter: parent.verticalCenter
            width: bar.owner ? bar.owner.size / 6 : 0
            height: bar.owner ? bar.owner.size * bar.level : 0
            radius: width / 2
            color: bar.owner ? bar.owner.color : "transparent"
            SequentialAnimation on level {
                running: bar.owner !== null && bar.owner.playing
                loops: Animation.Infinite
                NumberAnimation { to: 0.25; duration: 260 + bar.index * 70; easing.type: Easing.InOutSine }
                NumberAnimation { to: 0.95; duration: 300 + bar.index * 50; easing.type: Easing.InOutSine }
            }
        }
    }
}
