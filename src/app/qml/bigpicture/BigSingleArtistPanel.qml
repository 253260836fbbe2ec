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
                // Wide: the cover beside the album's tracks. Narrow: the cover above them.
                Grid {
                    id: section
                    readonly property int sectionIndex: index
                    readonly property var album: modelData
                    width: sections.width
                    columns: page.narrow ? 1 : 4
                    rowSpacing: page.narrow ? 10 : 0
                    Item { width: page.narrow ? 0 : 40; height: page.narrow ? 0 : 1 }
                    Item {
                        width: page.narrow ? section.width : page.width * 0.2
                        height: sectionCover.height
                        CoverArt {
                            id: sectionCover
                            objectName: "bigSectionCover_" + section.sectionIndex
                            anchors.horizontalCenter: parent.horizontalCenter
                            size: page.width * (page.narrow ? 0.6 : 0.2)
                            radius: page.width * (page.narrow ? 0.06 : 0.01)
                            picture: section.album.picture
                        }
                    }
                    Column {
                        width: page.narrow ? section.width : section.width - 40 - page.width * 0.2 - 20
                        Row {
                            x: 20
                            width: parent.width - 40
                            height: 64
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - albumButtons.width
                                Text {
                                    width: parent.width
                                    text: section.album.name
                                    color: page.textColor
                                    font.pixelSize: 20
                                    font.bold: true
                                    elide: Text.ElideRight
                                }
                                Text {
                                    width: parent.width
                                    visible: section.album.yearText !== ""
                                    text: section.album.yearText
                                    color: Qt.rgba(page.textColor.r, page.textColor.g, page.textColor.b, 0.75)
                                    font.pixelSize: 15
                                    elide: Text.ElideRight
                                }
                            }
                            BigPageButtons {
                                id: albumButtons
                                anchors.verticalCenter: parent.verticalCenter
                                withSelect: false
                                onShuffle: page.detail.play(true, section.sectionIndex)
                                onPlay: page.detail.play(false, section.sectionIndex)
                            }
                        }
                        Divider {
                            x: 20
                            width: parent.width - 40
                        }
                        Repeater {
                            model: section.album.rows
                            BigSongRow {
                                objectName: "bigArtistRow_" + section.sectionIndex + "_" + index
                                x: page.narrow ? 0 : 10
                                width: parent.width - (page.narrow ? 0 : 20)
                                height: 50
                                counterWidth: 50
                                counterText: model.trackText
                                coverSize: 0
                                gap: 15
                                showAlbum: false
                                title: model.title
                                artist: model.artist
                                durationText: model.durationText
                                isCurrent: model.isCurrent
                                playing: section.album.rows.playing
                                onFocusGained: scroller.centre(this)
                                onActivated: page.detail.activate(index, this, section.sectionIndex)
                            }
                        }
                    }
                    Item { width: page.narrow ? 0 : 20; height: page.narrow ? 0 : 1 }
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
