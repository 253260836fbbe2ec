import QtQuick
import Vestrel

// The phone-style frame's queue: a bottom sheet with a grip, the header and the queue in
// 54-pixel rows. A tap plays an entry, the clear button removes it, the handle drags it.
BottomSheet {
    id: sheet
    objectName: "playQueueSheet"

    signal closeRequested()

    readonly property real rowExtent: 54
    readonly property alias controller: controller

    function jumpToCurrentSong() { list.scrollTo(controller.locateOffset(rowExtent), false) }

    // After the first frame the current entry comes to the top.
    Component.onCompleted: Qt.callLater(jumpToCurrentSong)

    // Taps on the sheet stay on it.
    MouseArea { anchors.fill: parent }

    PlayQueueController {
        id: controller
        onJumpRequested: Qt.callLater(sheet.jumpToCurrentSong)
        onCloseRequested: sheet.closeRequested()
    }

    Rectangle {
        objectName: "sheetGrip"
        y: 10
        anchors.horizontalCenter: parent.horizontalCenter
        width: 50
        height: 3
        radius: 10
        color: ColorManager.specificIconColor
    }

    PlayQueueTopBar {
        id: topBar
        y: 20
        width: parent.width
        controller: sheet.controller
        onLocateRequested: list.scrollTo(controller.locateOffset(sheet.rowExtent), true)
    }

    ReorderableQueueList {
        id: list
        objectName: "playQueueSheetList"
        anchors.top: topBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        rowExtent: sheet.rowExtent
        controller: sheet.controller
        model: controller.rows
        onMoveRequested: function (from, to) { controller.moveEntry(from, to) }

        delegate: Item {
            id: row
            objectName: "playQueueSheetRow"
            required property int index
            required property var song
            required property string title
            required property string subtitle
            required property var picture
            required property bool isCurrent
            readonly property ReorderableQueueList queue: ListView.view as ReorderableQueueList

            width: ListView.view.width
            height: row.queue.rowExtent
            opacity: row.queue.dragFrom === index ? 0.5 : 1

            MouseArea {
                anchors.fill: parent
                onClicked: row.queue.controller.playRow(row.index)
            }
            CoverArt {
                id: cover
                x: 15
                anchors.verticalCenter: parent.verticalCenter
                size: 40
                radius: 4
                picture: row.picture
            }
            QueueSongTexts {
                anchors.left: cover.right
                anchors.leftMargin: 12
                anchors.right: removeButton.left
                anchors.verticalCenter: parent.verticalCenter
                title: row.title
                subtitle: row.subtitle
                isCurrent: row.isCurrent
            }
            IconToolButton {
                id: removeButton
                objectName: "removeEntryButton"
                anchors.right: handle.left
                anchors.verticalCenter: parent.verticalCenter
                iconName: "clear"
                iconSize: 20
                iconColor: ColorManager.specificIconColor
                onClicked: row.queue.controller.removeSong(row.song)
            }
            MaterialIcon {
                id: handle
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                name: "drag_handle"
                size: 22
                color: ColorManager.specificIconColor
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -8
                    preventStealing: true
                    onPressed: function (mouse) { row.queue.startDrag(row.index, mapToItem(row.queue, mouse.x, mouse.y).y) }
                    onPositionChanged: function (mouse) { row.queue.moveDrag(mapToItem(row.queue, mouse.x, mouse.y).y) }
                    onReleased: row.queue.endDrag()
                    onCanceled: row.queue.endDrag()
                }
            }
        }
    }
}
