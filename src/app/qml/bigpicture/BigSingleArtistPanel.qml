import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// The page of one artist: the name with shuffle, play and select for all the artist's
// songs, the count line, then one section per album with its cover, name, year, its own
// shuffle and play, and the album's tracks by this artist as focusable rows. The playing
// song's cover stays behind it.
FocusScope {
    id: page
    objectName: "bigArtistPage"

    property BigDetail detail
    property real topOffset: 0
    property Component playBar: null
    signal backRequested()

    readonly property bool narrow: PageRoutes.isTooNarrow(width)
    readonly property real inset: narrow ? 20 : 40
    readonly property color textColor: ColorManager.textColor.value

    // A track row took the focus: it glides to the middle of the scroll.
    function rowFocused(row: Item) { scroller.centre(row) }

    Component.onCompleted: detail.opened()
    Component.onDestruction: detail.closed()

    BigPictureController {
        id: playing
    }

    BigBackdrop {
        anchors.fill: parent
        picture: playing.currentPicture
    }

    Rectangle {
        anchors.fill: parent
        color: ColorManager.panelColor.value
    }

    BigPageHeader {
        id: head
        y: page.topOffset + 70
        x: page.inset
        width: page.width - 2 * page.inset
        detail: page.detail
    }

    Flickable {
        id: scroll
        objectName: "bigArtistScroll"
        anchors.top: head.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        contentHeight: sections.height + 10
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        BigCenterScroller {
            id: scroller
            flickable: scroll
            extra: 40
        }

        Column {
            id: sections
            y: 10
            width: scroll.width
            spacing: 40
            Repeater {
                model: page.detail.sections
                BigArtistSection {
                    id: section
                    required property int index
                    required property var modelData
                    // The page around: the sections sit in its scroll's column.
                    readonly property BigSingleArtistPanel owner: {
                        for (let item = section.parent; item; item = item.parent) {
                            if (item as BigSingleArtistPanel)
                                return item as BigSingleArtistPanel
                        }
                        return null
                    }
                    width: parent ? parent.width : 0
                    sectionIndex: section.index
                    album: section.modelData
                    detail: section.owner ? section.owner.detail : null
                    narrow: section.owner ? section.owner.narrow : false
                    pageWidth: section.owner ? section.owner.width : 0
                    onRowFocused: (row) => section.owner.rowFocused(row)
                }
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
