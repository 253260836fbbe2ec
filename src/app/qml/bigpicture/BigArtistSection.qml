import QtQuick
import Vestrel

// One album of an artist's page: wide, the cover beside the album's name, year, shuffle and
// play and its tracks by this artist as focusable rows; narrow, the cover above them.
Grid {
    id: section

    property int sectionIndex: 0
    // The album: picture, name, yearText and its rows.
    property var album
    property BigDetail detail
    property bool narrow: false
    property real pageWidth: 0
    property color textColor: ColorManager.textColor.value
    // A track row took the focus.
    signal rowFocused(Item row)

    columns: narrow ? 1 : 4
    rowSpacing: narrow ? 10 : 0
    Item { width: section.narrow ? 0 : 40; height: section.narrow ? 0 : 1 }
    Item {
        width: section.narrow ? section.width : section.pageWidth * 0.2
        height: sectionCover.height
        CoverArt {
            id: sectionCover
            objectName: "bigSectionCover_" + section.sectionIndex
            anchors.horizontalCenter: parent.horizontalCenter
            size: section.pageWidth * (section.narrow ? 0.6 : 0.2)
            radius: section.pageWidth * (section.narrow ? 0.06 : 0.01)
            picture: section.album.picture
        }
    }
    Column {
        id: tracks
        width: section.narrow ? section.width : section.width - 40 - section.pageWidth * 0.2 - 20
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
                    color: section.textColor
                    font.pixelSize: 20
                    font.bold: true
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    visible: section.album.yearText !== ""
                    text: section.album.yearText
                    color: Qt.rgba(section.textColor.r, section.textColor.g, section.textColor.b, 0.75)
                    font.pixelSize: 15
                    elide: Text.ElideRight
                }
            }
            BigPageButtons {
                id: albumButtons
                anchors.verticalCenter: parent.verticalCenter
                withSelect: false
                onShuffle: section.detail.play(true, section.sectionIndex)
                onPlay: section.detail.play(false, section.sectionIndex)
            }
        }
        Divider {
            x: 20
            width: parent.width - 40
        }
        Repeater {
            model: section.album.rows
            BigSongRow {
                id: songRow
                required property int index
                required property string trackText
                required title
                required artist
                required durationText
                required isCurrent
                // The section: the rows sit in its tracks column.
                readonly property BigArtistSection owner: parent ? parent.parent as BigArtistSection : null
                objectName: "bigArtistRow_" + (songRow.owner ? songRow.owner.sectionIndex : 0) + "_" + index
                x: songRow.owner && !songRow.owner.narrow ? 10 : 0
                width: parent ? parent.width - x * 2 : 0
                height: 50
                counterWidth: 50
                counterText: songRow.trackText
                coverSize: 0
                gap: 15
                showAlbum: false
                playing: songRow.owner ? songRow.owner.album.rows.playing : false
                onFocusGained: songRow.owner.rowFocused(songRow)
                onActivated: songRow.owner.detail.activate(songRow.index, songRow, songRow.owner.sectionIndex)
            }
        }
    }
    Item { width: section.narrow ? 0 : 20; height: section.narrow ? 0 : 1 }
}
