import QtQuick
import Vestrel

// The playing position: elapsed time at the left, total at the right (2 pixels above the
// bottom edge), a thin track between the side insets. Touching it seeks: a tap at once, a
// drag when the finger is lifted; a vertical drag is no seek.
Item {
    id: root
    objectName: "seekBar"

    // Texts, thumb and active track; unset takes the default text colour and seekBarColor.
    property color color: "transparent"
    readonly property bool hasColor: color.a > 0
    property bool isMini: false
    property real sliderHeight: 10
    readonly property alias logic: logic

    implicitHeight: 20

    SeekBarController {
        id: logic
        width: root.width
        isMini: root.isMini
        narrow: PageRoutes.isTooNarrow(root.Window.width)
    }

    readonly property color textColor: hasColor ? color : ColorManager.textColor.value
    readonly property color trackColor: hasColor ? color : ColorManager.seekBarColor.value

    Text {
        objectName: "seekBarPosition"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 2
        text: logic.shownText
        color: root.textColor
        font.pixelSize: root.isMini ? 10.5 : 12.5
    }
    Text {
        objectName: "seekBarTotal"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 2
        text: logic.totalText
        color: root.textColor
        font.pixelSize: root.isMini ? 10.5 : 12.5
    }

    FullWidthTrackShape {
        objectName: "seekTrack"
        x: logic.horizontalPadding
        width: Math.max(0, root.width - 2 * logic.horizontalPadding)
        height: root.sliderHeight
        anchors.verticalCenter: parent.verticalCenter
        fraction: logic.total > 0 ? logic.trackShown / logic.total : 0
        trackHeight: logic.isPressed ? 4 : 2
        activeColor: root.trackColor
    }

    // The touch band: the full width, the slider row's height.
    MouseArea {
        id: band
        objectName: "seekTouchBand"
        width: root.width
        height: root.sliderHeight
        anchors.verticalCenter: parent.verticalCenter
        cursorShape: Qt.PointingHandCursor
        preventStealing: false

        SeekBarTouch {
            id: touch
            bar: logic
        }

        onPressed: function (mouse) { touch.pressed(mouse.x, mouse.y) }
        onPositionChanged: function (mouse) { touch.moved(mouse.x, mouse.y) }
        onReleased: function (mouse) { touch.released(mouse.x) }
        onCanceled: touch.canceled()
    }
}
