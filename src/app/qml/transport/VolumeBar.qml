import QtQuick
import Vestrel

// The volume slider: drag it, or scroll over it in steps of 0.02.
Item {
    id: root
    objectName: "volumeBar"

    property color color: ColorManager.volumeBarColor.value

    implicitWidth: 120
    implicitHeight: 20

    VolumeControl { id: volume }

    FullWidthTrackShape {
        anchors.fill: parent
        fraction: volume.volume
        trackHeight: 2
        activeColor: root.color
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        function valueAt(x) { return root.width > 0 ? Math.max(0, Math.min(1, x / root.width)) : 0 }
        onPressed: function (mouse) { volume.dragTo(valueAt(mouse.x)) }
        onPositionChanged: function (mouse) { if (pressed) volume.dragTo(valueAt(mouse.x)) }
        onReleased: volume.dragEnded()
        onCanceled: volume.dragEnded()
        onWheel: function (wheel) { volume.scroll(wheel.angleDelta.y !== 0 ? -wheel.angleDelta.y : -wheel.pixelDelta.y) }
    }
}
