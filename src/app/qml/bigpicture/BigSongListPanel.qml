import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// The Songs, Most Played and Recently Played panels: large focusable song rows whose
// focused row glides to the middle; the Songs panel of a streaming source fetches the
// server's songs page by page as the list nears its end.
FocusScope {
    id: panel

    property alias kind: feed.kind
    property real topOffset: 0
    readonly property bool narrow: PageRoutes.isTooNarrow(width)
    readonly property real rowExtent: narrow ? 60 : 80
    readonly property bool showsPlayCount: feed.showsPlayCount
    readonly property bool playing: feed.rows.playing

    function focusFirst() {
        list.forceActiveFocus()
    }
    // A row took the focus: it glides to the middle of the list.
    function rowFocused(row: Item, index: int) {
        list.currentIndex = index
        scroller.centre(row)
    }
    function rowActivated(row: Item, index: int) { feed.activate(index, row) }

    BigSongFeed {
        id: feed
    }

    // The first fetch waits for the panel's first frame.
    Timer {
        interval: 0
        running: true
        onTriggered: feed.start()
    }

    LoadingSpinner {
        anchors.centerIn: parent
        visible: feed.loading
        color: ColorManager.iconColor.value
    }

    ListView {
        id: list
        objectName: "bigSongList_" + panel.kind
        anchors.fill: parent
        visible: !feed.loading
        focus: true
        model: feed.rows
        topMargin: panel.topOffset + 75
        bottomMargin: panel.topOffset + 75
        leftMargin: panel.narrow ? 0 : 40
        rightMargin: panel.narrow ? 0 : 40
        cacheBuffer: 400
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: true
        highlightFollowsCurrentItem: false
        ScrollBar.vertical: ScrollBar {}
        onContentYChanged: feed.scrolled(contentY + height, originY + contentHeight + bottomMargin)

        BigCenterScroller {
            id: scroller
            flickable: list
            extra: panel.rowExtent / 2
        }

        delegate: BigSongRow {
            id: songRow
            required property int index
            required property int playCount
            required title
            required artist
            required album
            required durationText
            required picture
            required isCurrent
            // The panel around the list (its direct child).
            readonly property BigSongListPanel owner: ListView.view.parent as BigSongListPanel
            objectName: "bigSongRow_" + index
            width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
            height: songRow.owner.rowExtent
            narrow: songRow.owner.narrow
            rightInset: 0
            counterText: songRow.owner.showsPlayCount && songRow.owner.narrow ? "\u25B6 " + songRow.playCount
                                                                               : String(songRow.index + 1)
            trailingText: songRow.owner.showsPlayCount && !songRow.owner.narrow ? String(songRow.playCount) : ""
            coverSize: songRow.owner.narrow ? 40 : 60
            coverRadius: songRow.owner.narrow ? 4 : 6
            playing: songRow.owner.playing
            focus: ListView.isCurrentItem
            onFocusGained: songRow.owner.rowFocused(songRow, songRow.index)
            onActivated: songRow.owner.rowActivated(songRow, songRow.index)
        }
    }
}
