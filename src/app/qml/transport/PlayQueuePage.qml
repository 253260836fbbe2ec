import QtQuick
import Vestrel

// The queue panel of the desktop forms (and the mini player's lower panel): the header,
// then the queue with 64-pixel rows. Clicks select (Ctrl toggles, Shift selects a range),
// a right click opens the menu over the selection, activating the focused row opens the
// entry's options, the play button on a hovered cover plays the entry, and any row can be
// dragged to a new place.
Item {
    id: page
    objectName: "playQueuePage"

    property bool isMini: false
    readonly property real rowExtent: 64
    readonly property alias controller: controller
    readonly property alias list: list

    signal closeRequested()

    // Redraws; with `needJump` the current entry comes to the top after the next frame.
    function updateQueue(needJump) {
        if (needJump === undefined || needJump)
            Qt.callLater(jumpToCurrentSong)
    }
    function jumpToCurrentSong() { list.scrollTo(controller.locateOffset(rowExtent), false) }

    PlayQueueController {
        id: controller
        onJumpRequested: page.updateQueue(true)
        onCloseRequested: page.closeRequested()
    }

    PlayQueueTopBar {
        id: topBar
        y: 10
        width: parent.width
        controller: page.controller
        titleSize: page.isMini ? 18 : 20
        onLocateRequested: list.scrollTo(controller.locateOffset(page.rowExtent), true)
    }

    ReorderableQueueList {
        id: list
        objectName: "playQueueList"
        anchors.top: topBar.bottom
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        rowExtent: page.rowExtent
        controller: page.controller
        compact: page.isMini
        model: controller.rows
        onMoveRequested: function (from, to) { controller.moveEntry(from, to) }

        delegate: Rectangle {
            id: row
            objectName: "playQueueRow"
            required property int index
            required property var song
            required property string title
            required property string subtitle
            required property string durationText
            required property var picture
            required property bool isCurrent
            required property bool selected
            readonly property ReorderableQueueList queue: ListView.view as ReorderableQueueList

            width: ListView.view.width
            height: row.queue.rowExtent
            color: selected ? ColorManager.specificSelectedItemColor : "transparent"
            opacity: row.queue.dragFrom === index ? 0.5 : 1
            activeFocusOnTab: true

            function showOptions() {
                const song = row.song
                OptionMenus.showPlayQueueItemOptions(row, song,
                    function () { row.queue.controller.playNextSong(song) },
                    function () { row.queue.controller.removeSong(song) })
            }
            Keys.onReturnPressed: showOptions()
            Keys.onEnterPressed: showOptions()
            Gamepad.onActivated: showOptions()

            HoverHandler { id: hover }

            MouseArea {
                id: area
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                property real pressY: 0
                property bool dragged: false
                onPressed: function (mouse) {
                    pressY = mouse.y
                    dragged = false
                }
                onPositionChanged: function (mouse) {
                    if (!(mouse.buttons & Qt.LeftButton))
                        return
                    const listY = mapToItem(row.queue, mouse.x, mouse.y).y
                    if (!dragged && Math.abs(mouse.y - pressY) > 6) {
                        dragged = true
                        row.queue.startDrag(row.index, listY)
                    } else if (dragged) {
                        row.queue.moveDrag(listY)
                    }
                }
                onReleased: function (mouse) {
                    if (dragged) {
                        dragged = false
                        row.queue.endDrag()
                    } else if (mouse.button === Qt.RightButton) {
                        row.queue.controller.secondaryClickRow(row.index)
                    } else {
                        row.queue.controller.clickRow(row.index)
                    }
                }
                onCanceled: if (dragged) { dragged = false; row.queue.endDrag() }
            }

            CoverArt {
                id: cover
                x: 15
                anchors.verticalCenter: parent.verticalCenter
                size: row.queue.compact ? 40 : 50
                radius: row.queue.compact ? 4 : 5
                picture: row.picture

                MaterialIcon {
                    objectName: "hoverPlay"
                    anchors.centerIn: parent
                    visible: hover.hovered
                    name: "play_arrow"
                    size: row.queue.compact ? 20 : 30
                    color: "white"
                    style: Text.Outline
                    styleColor: Qt.rgba(0, 0, 0, 0.35)
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: row.queue.controller.playRow(row.index)
                    }
                }
            }
            QueueSongTexts {
                anchors.left: cover.right
                anchors.leftMargin: 12
                anchors.right: duration.left
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                title: row.title
                subtitle: row.subtitle
                isCurrent: row.isCurrent
            }
            Text {
                id: duration
                anchors.right: parent.right
                anchors.rightMargin: 15
                anchors.verticalCenter: parent.verticalCenter
                text: row.durationText
                color: ColorManager.specificTextColor
                font.pixelSize: 12
            }
        }
    }
}
