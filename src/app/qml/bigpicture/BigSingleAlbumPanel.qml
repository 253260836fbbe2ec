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
        x: 30
        y: page.topOffset + 80
        width: page.width - page.coverColumn - page.width * 0.07 - 60
        height: page.height - y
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

    Flickable {
        x: page.width - page.coverColumn - page.width * 0.05
        width: page.coverColumn
        height: page.height
        contentHeight: coverColumn.height + 40
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: coverColumn
            width: parent.width
            spacing: 0
            Item { width: 1; height: 120 }
            CoverArtWidget {
                objectName: "bigPageCover"
                size: page.coverColumn
                radius: page.coverColumn * 0.05
                picture: page.detail.picture
            }
            Item { width: 1; height: 10 }
            Text {
                objectName: "bigPageTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: page.detail.title
                color: page.textColor
                font.pixelSize: 20
                font.bold: true
                elide: Text.ElideRight
            }
            Text {
                objectName: "bigPageYear"
                width: parent.width
                visible: page.detail.yearText !== ""
                horizontalAlignment: Text.AlignHCenter
                text: page.detail.yearText
                color: page.textColor
                font.pixelSize: 15
            }
            Item { width: 1; height: 10 }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: page.detail.sourceText
                color: Qt.rgba(page.textColor.r, page.textColor.g, page.textColor.b, 0.75)
                font.pixelSize: 15
            }
            Item { width: 1; height: 10 }
            BigPageButtons {
                anchors.horizontalCenter: parent.horizontalCenter
                playSize: 50
                onShuffle: page.detail.play(true)
                onPlay: page.detail.play(false)
                onSelect: page.detail.select()
            }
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
