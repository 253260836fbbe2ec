import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// The page of one music folder or playlist: tinted by its first cover, with the cover,
// the name, shuffle, play and select, the source's song count and the focusable song rows.
// It follows later changes of its folder or playlist.
FocusScope {
    id: page
    objectName: "bigListPage"

    property BigDetail detail
    property real topOffset: 0
    property Component playBar: null
    signal backRequested()

    readonly property bool narrow: PageRoutes.isTooNarrow(width)
    readonly property real inset: narrow ? 20 : 40
    readonly property color textColor: ColorManager.textColor.value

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
        Behavior on color { ColorAnimation { duration: 200 } }
    }

    BigPageHeader {
        id: head
        y: page.topOffset + 70
        x: page.inset
        width: page.width - 2 * page.inset
        detail: page.detail
    }

    // Wide: the cover beside the rows. Narrow: one scroll, the cover above the rows.
    Row {
        id: content
        anchors.top: head.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        Item { width: page.narrow ? 0 : 40; height: 1 }
        CoverArt {
            objectName: "heroCover"
            visible: !page.narrow
            size: page.width * 0.2
            radius: page.width * 0.01
            picture: page.detail.picture
        }
        Item { width: page.narrow ? 0 : 10; height: 1 }
        ListView {
            id: list
            objectName: "bigPageSongs"
            width: page.narrow ? page.width : page.width - 40 - page.width * 0.2 - 10 - 40
            height: content.height
            clip: true
            model: page.detail.rows
            bottomMargin: 30
            keyNavigationEnabled: true
            highlightFollowsCurrentItem: false
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            header: page.narrow ? narrowCover : null

            Component {
                id: narrowCover
                Item {
                    id: narrowHeader
                    // The page around the list (the list sits in its content row).
                    readonly property BigSongListWithCoverPanel owner: ListView.view.parent.parent as BigSongListWithCoverPanel
                    width: ListView.view.width
                    height: narrowHeader.owner.width * 0.6 + 10
                    CoverArt {
                        objectName: "heroCover"
                        anchors.horizontalCenter: parent.horizontalCenter
                        size: narrowHeader.owner.width * 0.6
                        radius: narrowHeader.owner.width * 0.06
                        picture: narrowHeader.owner.detail.picture
                    }
                }
            }

            BigCenterScroller {
                id: scroller
                flickable: list
                extra: 40
            }

            delegate: BigSongRow {
                id: songRow
                required property int index
                required title
                required artist
                required album
                required durationText
                required picture
                required isCurrent
                readonly property BigSongListWithCoverPanel owner: ListView.view.parent.parent as BigSongListWithCoverPanel
                objectName: "bigPageRow_" + index
                width: ListView.view.width
                height: songRow.owner.narrow ? 60 : 75
                narrow: songRow.owner.narrow
                counterWidth: songRow.owner.narrow ? 50 : 60
                counterText: String(songRow.index + 1)
                coverSize: songRow.owner.narrow ? 40 : 60
                coverRadius: songRow.owner.narrow ? 4 : 8
                gap: 15
                playing: songRow.owner.detail.rows.playing
                focus: ListView.isCurrentItem
                onFocusGained: songRow.owner.rowFocused(songRow, songRow.index)
                onActivated: songRow.owner.detail.activate(songRow.index, songRow)
            }
        }
    }

    BigPageChrome {
        anchors.fill: parent
        topGap: page.topOffset + 20
        playBar: page.playBar
        onBackRequested: page.backRequested()
    }
}
