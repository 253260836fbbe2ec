import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// A plain position slider for the mini player while the shared seek bar is not there:
// the playing position over the song's length; dragging seeks on release.
Slider {
    id: seek

    property color iconColor: ColorManager.miniViewForegroundColor.value

    from: 0
    to: Math.max(1, AudioHandler.duration)
    value: pressed ? value : AudioHandler.position
    onPressedChanged: if (!pressed) AudioHandler.seekTo(value)
    background: Rectangle {
        y: (seek.height - height) / 2
        width: seek.availableWidth
        height: 4
        radius: 2
        color: Qt.rgba(seek.iconColor.r, seek.iconColor.g, seek.iconColor.b, 0.3)
        Rectangle {
            width: seek.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: seek.iconColor
        }
    }
    handle: Rectangle {
        x: seek.visualPosition * (seek.availableWidth - width)
        y: (seek.height - height) / 2
        width: 10
        height: 10
        radius: 5
        color: seek.iconColor
    }
}
