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

    function focusFirst() {
        list.forceActiveFocus()
    }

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
            objectName: "bigSongRow_" + index
            width: list.width - list.leftMargin - list.rightMargin
            height: panel.rowExtent
            narrow: panel.narrow
            rightInset: 0
            counterText: feed.showsPlayCount && panel.narrow ? "\u25B6 " + model.playCount : String(index + 1)
            trailingText: feed.showsPlayCount && !panel.narrow ? String(model.playCount) : ""
            coverSize: panel.narrow ? 40 : 60
            coverRadius: panel.narrow ? 4 : 6
            title: model.title
            artist: model.artist
            album: model.album
            durationText: model.durationText
            picture: model.picture
            isCurrent: model.isCurrent
            playing: feed.rows.playing
            focus: ListView.isCurrentItem
            onFocusGained: {
                list.currentIndex = index
                scroller.centre(this)
            }
            onActivated: feed.activate(index, this)
        }
    }
}
