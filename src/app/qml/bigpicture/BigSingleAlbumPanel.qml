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
            objectName: "bigPageRow_" + index
            width: list.width
            height: 50
            counterWidth: 50
            counterText: model.trackText
            coverSize: 0
            showAlbum: false
            title: model.title
            artist: model.artist
            durationText: model.durationText
            isCurrent: model.isCurrent
            playing: page.detail.rows.playing
            focus: ListView.isCurrentItem
            onFocusGained: { list.currentIndex = index; scroller.centre(this) }
            onActivated: page.detail.activate(index, this)
        }
    }

    Component {
        id: narrowColumn
        Item {
            width: page.width
            height: narrowCover.height
            BigAlbumCoverColumn {
                id: narrowCover
                anchors.horizontalCenter: parent.horizontalCenter
                size: page.width * 0.6
                detail: page.detail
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
