import QtQuick
import Vestrel

// The list of the queue views. A row that is dragged is followed by a line where it would
// land, the list scrolls by itself near its edges, and on release `moveRequested` reports
// the old position and the new one (counted after the move).
ListView {
    id: list

    property real rowExtent: 64
    // The queue the rows show and act on.
    property PlayQueueController controller
    // Smaller covers, for the mini player's panel.
    property bool compact: false
    property int dragFrom: -1
    property real dragY: 0
    readonly property bool dragging: dragFrom >= 0
    readonly property int dragTo: dragging ? Math.max(0, Math.min(count - 1, Math.floor((dragY + contentY) / rowExtent))) : -1

    signal moveRequested(int from, int to)

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    interactive: !dragging
    cacheBuffer: 0

    // `y` in the list's own coordinates.
    function startDrag(row, y) { dragFrom = row; dragY = y }
    function moveDrag(y) { dragY = y }
    function endDrag() {
        const from = dragFrom
        const to = dragTo
        dragFrom = -1
        if (from >= 0 && to >= 0 && from !== to)
            moveRequested(from, to)
    }
    // Scrolls to the current entry at `offset`, clamped to the list's range.
    function scrollTo(offset, animated) {
        const target = Math.max(0, Math.min(offset, Math.max(0, contentHeight - height)))
        if (animated) {
            locate.to = target
            locate.restart()
        } else {
            contentY = target
        }
    }

    NumberAnimation { id: locate; target: list; property: "contentY"; duration: 300; easing.type: Easing.Linear }

    Timer {
        interval: 16
        repeat: true
        running: list.dragging
        onTriggered: {
            const edge = list.rowExtent
            if (list.dragY < edge)
                list.contentY = Math.max(0, list.contentY - 8)
            else if (list.dragY > list.height - edge)
                list.contentY = Math.min(Math.max(0, list.contentHeight - list.height), list.contentY + 8)
        }
    }

    Rectangle {
        objectName: "dropIndicator"
        parent: list
        z: 10
        visible: list.dragging
        width: list.width
        height: 2
        color: ColorManager.specificHighlightTextColor
        y: (list.dragTo + (list.dragTo > list.dragFrom ? 1 : 0)) * list.rowExtent - list.contentY - 1
    }
}
