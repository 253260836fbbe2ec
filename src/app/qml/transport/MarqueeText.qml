import QtQuick
import Vestrel

// One line of text; when wider than its box it scrolls endlessly to the left at 40 pixels
// a second, ten spaces between its end and its repeat, with a 2 s pause after each pass.
// A new text (or `restartKey`) starts it over.
Item {
    id: root

    property string text
    property color color: ColorManager.textColor.value
    property alias font: first.font
    // Anything that should start the scrolling over when it changes.
    property var restartKey
    property real pixelsPerSecond: 40
    property int pauseMs: 2000

    readonly property bool scrolls: first.implicitWidth > width
    readonly property real stride: first.implicitWidth + gap.implicitWidth

    implicitHeight: first.implicitHeight
    clip: true

    Text { id: gap; visible: false; text: "          "; font: first.font }

    Item {
        id: strip
        height: parent.height
        Text {
            id: first
            objectName: "marqueeText"
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            color: root.color
            maximumLineCount: 1
        }
        Text {
            x: root.stride
            anchors.verticalCenter: parent.verticalCenter
            visible: root.scrolls
            text: root.text
            color: root.color
            font: first.font
        }
    }

    SequentialAnimation {
        id: scroll
        loops: Animation.Infinite
        PauseAnimation { duration: root.pauseMs }
        NumberAnimation {
            target: strip
            property: "x"
            from: 0
            to: -root.stride
            duration: root.stride > 0 ? root.stride / root.pixelsPerSecond * 1000 : 0
        }
    }

    function restart() {
        scroll.stop()
        strip.x = 0
        if (scrolls && visible)
            scroll.start()
    }

    onTextChanged: Qt.callLater(restart)
    onRestartKeyChanged: Qt.callLater(restart)
    onScrollsChanged: Qt.callLater(restart)
    onWidthChanged: Qt.callLater(restart)
    Component.onCompleted: restart()
}
