import QtQuick
import Vestrel

// The sync line over the pages: the running sync's progress (a bar that fills, or a
// moving segment while the end is unknown) and then its result for a few seconds. A tap
// on a result hides it.
Rectangle {
    id: bar
    objectName: "syncStatusBar"

    readonly property alias status: status

    SyncStatusController {
        id: status
    }

    visible: status.shown
    width: Math.min(parent ? parent.width - 40 : 420, Math.max(260, label.implicitWidth + 32))
    height: 44
    radius: 10
    color: status.failed ? "#FFB3261E" : Qt.rgba(DialogColors.panelColor.r, DialogColors.panelColor.g,
                                                   DialogColors.panelColor.b, 0.96)
    border.width: 1
    border.color: Qt.rgba(0, 0, 0, 0.12)

    Text {
        id: label
        objectName: "syncStatusText"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        height: parent.height - 6
        verticalAlignment: Text.AlignVCenter
        text: status.text
        elide: Text.ElideMiddle
        color: status.failed ? "white" : DialogColors.textColor
        font.pixelSize: 13
    }

    // The bar along the bottom edge.
    Item {
        id: track
        objectName: "syncProgressTrack"
        visible: status.running
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.bottomMargin: 6
        height: 3
        clip: true

        Rectangle {
            anchors.fill: parent
            radius: 1.5
            color: Qt.rgba(DialogColors.textColor.r, DialogColors.textColor.g, DialogColors.textColor.b, 0.15)
        }
        Rectangle {
            id: fill
            objectName: "syncProgressFill"
            readonly property bool known: status.progress >= 0
            height: parent.height
            radius: 1.5
            width: known ? track.width * status.progress : track.width / 3
            x: known ? 0 : sweep.offset * track.width * 4 / 3 - width
            color: ColorManager.highlightTextColor.value
            Behavior on width { enabled: fill.known; NumberAnimation { duration: 150 } }
        }
        QtObject {
            id: sweep
            property real offset: 0
        }
        NumberAnimation {
            target: sweep
            property: "offset"
            from: 0
            to: 1
            duration: 1200
            loops: Animation.Infinite
            running: track.visible && !fill.known
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: !status.running
        onClicked: status.dismiss()
    }
}
