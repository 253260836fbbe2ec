import QtQuick
import Vestrel

// One row of the desktop song list, 60 high: number or state, cover with title and artist,
// album, star, duration. A tap selects (Shift, Control) and a second tap plays, a right click
// opens the menu; while the list may be reordered the whole row drags to a new place.
Item {
    id: row
    objectName: "songRow"

    required property int index
    required property var song
    required property string songId
    required property string title
    required property string artist
    required property string album
    required property string durationText
    required property bool selected
    required property bool favorite
    required property var picture
    required property int playCount

    property SongListController controller
    property ListView view
    readonly property bool isCurrent: row.controller !== null && row.controller.currentSongId !== "" && row.controller.currentSongId === songId
    readonly property bool dragEnabled: controller ? controller.reorderable : false

    height: 60
    z: area.drag.active ? 10 : 0

    // Auto-scroll while a row is dragged near the top or bottom edge of the list: every
    // tick moves the list by up to `autoScrollStep`; the dragged surface moves along so it
    // stays under the pointer. It stops `autoScrollLimit` from where the drag began, so the
    // row being dragged stays within the list's built rows.
    readonly property int autoScrollInterval: 16
    readonly property real autoScrollStep: 12
    readonly property real autoScrollEdge: 60
    readonly property real autoScrollLimit: 540
    property real autoScrolled: 0

    Item {
        id: dragProxy
        objectName: "songRowDragProxy"
    }

    Timer {
        objectName: "songRowAutoScroll"
        interval: row.autoScrollInterval
        repeat: true
        running: area.drag.active && row.view !== null
        onTriggered: {
            const view = row.view
            const middle = surface.mapToItem(view, 0, surface.height / 2).y
            let step = 0
            if (middle < row.autoScrollEdge)
                step = -Math.min(row.autoScrollStep, view.contentY - view.originY)
            else if (middle > view.height - row.autoScrollEdge)
                step = Math.min(row.autoScrollStep, view.originY + view.contentHeight - view.height - view.contentY)
            if (step > 0)
                step = Math.min(step, row.autoScrollLimit - row.autoScrolled)
            else if (step < 0)
                step = Math.max(step, -row.autoScrollLimit - row.autoScrolled)
            if (step === 0)
                return
            view.contentY += step
            row.autoScrolled += step
        }
    }

    MouseArea {
        id: area
        objectName: "songRowArea"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        drag.target: row.dragEnabled ? dragProxy : null
        drag.axis: Drag.YAxis
        drag.threshold: 8
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton)
                row.controller.popContextMenu(row.index)
            else
                row.controller.tapRow(row.index)
        }
        onReleased: {
            if (!drag.active && surface.y === 0)
                return
            // The row lands where the middle of the dragged surface is.
            const count = row.view ? row.view.count : 1
            const target = Math.max(0, Math.min(count - 1, row.index + Math.round(surface.y / row.height)))
            const from = row.index
            dragProxy.y = 0
            row.autoScrolled = 0
            row.controller.moveSong(from, target)
        }
    }

    HoverHandler { id: hover }

    Rectangle {
        id: surface
        objectName: "songRowSurface"
        y: dragProxy.y + row.autoScrolled
        width: row.width
        height: row.height
        radius: 10
        color: row.selected ? ColorManager.selectedItemColor.value : "transparent"
        Behavior on color { ColorAnimation { duration: 200 } }

        SongListRowNumber {
            id: number
            row: row.index
            hovered: hover.hovered
            isCurrent: row.isCurrent
            playing: row.controller ? row.controller.playing : false
            waveStep: row.controller ? row.controller.waveStep : 0
            onPlayRequested: row.controller.singlePlayRow(row.index)
        }

        // The play count column of Most Played, at the right end.
        readonly property real countWidth: row.controller && row.controller.showsPlayCount ? 50 : 0
        readonly property real flexWidth: width - 60 - 10 - 60 - 80 - countWidth

        Row {
            id: mainInfo
            x: 60
            width: surface.flexWidth * 4 / 7
            height: 60
            spacing: 10
            CoverArt {
                anchors.verticalCenter: parent.verticalCenter
                size: 40
                width: 40
                height: 40
                radius: 4
                picture: row.picture
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: mainInfo.width - 50
                Text {
                    objectName: "songRowTitle"
                    width: parent.width
                    text: row.title
                    elide: Text.ElideRight
                    font.pixelSize: 15
                    font.bold: row.isCurrent
                    color: row.isCurrent ? ColorManager.highlightTextColor.value : ColorManager.textColor.value
                }
                Text {
                    width: parent.width
                    text: row.artist
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: ColorManager.textColor.value
                    opacity: 0.8
                }
            }
        }
        Text {
            x: mainInfo.x + mainInfo.width + 10
            width: surface.flexWidth * 3 / 7
            height: 60
            verticalAlignment: Text.AlignVCenter
            text: row.album
            elide: Text.ElideRight
            font.pixelSize: 14
            color: ColorManager.textColor.value
        }
        IconToolButton {
            objectName: "favoriteStar"
            x: surface.width - surface.countWidth - 140 + (60 - width) / 2
            anchors.verticalCenter: parent.verticalCenter
            iconName: row.favorite ? "star" : "star_outline"
            iconSize: 22
            iconColor: row.favorite ? "#F44336" : ColorManager.iconColor.value
            onClicked: row.controller.toggleFavorite(row.index)
        }
        Text {
            x: surface.width - surface.countWidth - 80
            width: 80
            height: 60
            verticalAlignment: Text.AlignVCenter
            text: row.durationText
            font.pixelSize: 14
            color: ColorManager.textColor.value
        }
        Text {
            objectName: "songRowPlayCount"
            visible: surface.countWidth > 0
            x: surface.width - 50
            width: 50
            height: 60
            verticalAlignment: Text.AlignVCenter
            text: row.playCount
            elide: Text.ElideRight
            font.pixelSize: 14
            color: ColorManager.textColor.value
        }
    }

}
