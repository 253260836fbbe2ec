import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// The page of one album: its tracks on the left as focusable rows that mark the playing
// one, and on the right the cover, name, year, source and shuffle, play and select.
FocusScope {
    id: page
    objectName: "bigAlbumPage"

    property BigDetail detail
    property real topOffset: 0
    property Component playBar: null
    signal backRequested()

    readonly property bool narrow: PageRoutes.isTooNarrow(width)
    readonly property color textColor: ColorManager.textColor.value
    readonly property real coverColumn: width * 0.25

    // A row took the focus: it glides to the middle of the list.
    function rowFocused(row: Item, index: int) {
        list.currentIndex = index
        scroller.centre(row)
    }

    Component.onCompleted: detail.opened()
    Component.onDestruction: detail.closed()

    BigBackdrop {
        anchors.fill: parent
        picture: page.detail.picture
        color: page.detail.baseColor
    }

    Rectangle {
        anchors.fill: parent
        color: ColorManager.panelColor.value
    }

    ListView {
        id: list
        objectName: "bigPageSongs"
        x: page.narrow ? 0 : 30
        y: page.narrow ? page.topOffset + 70 : page.topOffset + 80
        width: page.narrow ? page.width : page.width - page.coverColumn - page.width * 0.07 - 60
        height: page.height - y
        // Narrow: the cover column scrolls away above the tracks.
        header: page.narrow ? narrowColumn : null
        clip: true
        model: page.detail.rows
        bottomMargin: 30
        keyNavigationEnabled: true
        highlightFollowsCurrentItem: false
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        BigCenterScroller {
            id: scroller
            flickable: list
            extra: 40
        }

        delegate: BigSongRow {
            id: songRow
            required property int index
            required property string trackText
            required title
            required artist
            required durationText
            required isCurrent
            // The page around the list (its direct child).
            readonly property BigSingleAlbumPanel owner: ListView.view.parent as BigSingleAlbumPanel
            objectName: "bigPageRow_" + index
            width: ListView.view.width
            height: 50
            counterWidth: 50
            counterText: songRow.trackText
            coverSize: 0
            showAlbum: false
            playing: songRow.owner.detail.rows.playing
            focus: ListView.isCurrentItem
            onFocusGained: songRow.owner.rowFocused(songRow, songRow.index)
            onActivated: songRow.owner.detail.activate(songRow.index, songRow)
        }
    }

    Component {
        id: narrowColumn
        Item {
            id: narrowHeader
            readonly property BigSingleAlbumPanel owner: ListView.view.parent as BigSingleAlbumPanel
            width: narrowHeader.owner.width
            height: narrowCover.height
            BigAlbumCoverColumn {
                id: narrowCover
                anchors.horizontalCenter: parent.horizontalCenter
                size: narrowHeader.owner.width * 0.6
                detail: narrowHeader.owner.detail
            }
        }
    }

    Flickable {
        visible: !page.narrow
        x: page.width - page.coverColumn - page.width * 0.05
        width: page.coverColumn
        height: page.height
        contentHeight: coverColumn.height + 40
        boundsBehavior: Flickable.StopAtBounds
        BigAlbumCoverColumn {
            id: coverColumn
            size: page.coverColumn
            detail: page.detail
        }
    }

    BigPageChrome {
        anchors.fill: parent
        topGap: page.narrow ? page.topOffset + 20 : 20
        pillRadius: 16
        playBar: page.playBar
        onBackRequested: page.backRequested()
    }
}
