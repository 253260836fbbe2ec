import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// The more sheet of the phone lyrics page: the current song (cover, title, artist line)
// and three actions on it.
BottomSheet {
    id: sheet
    objectName: "lyricsMoreSheet"

    property DialogRequest dialog
    property bool inSheet: true
    property LyricsPageActions actions

    readonly property color foreground: ColorManager.lyricsPageForegroundColor.value

    sheetHeight: 250

    // One action row: a leading icon and a bold label in the page's foreground colour.
    component MoreRow: ItemDelegate {
        id: moreRow
        property string key
        property string iconName
        property real iconScale: 1
        readonly property color foreground: ColorManager.lyricsPageForegroundColor.value
        objectName: "lyricsMore_" + key
        width: parent ? parent.width : 0
        height: 44
        leftPadding: 16
        background: Rectangle {
            color: moreRow.hovered ? Qt.rgba(moreRow.foreground.r, moreRow.foreground.g, moreRow.foreground.b, 0.08)
                                   : "transparent"
        }
        contentItem: Row {
            spacing: 16
            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                MaterialIcon {
                    anchors.centerIn: parent
                    name: moreRow.iconName
                    size: 24 * moreRow.iconScale
                    color: moreRow.foreground
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.text[moreRow.key]
                color: moreRow.foreground
                font.pixelSize: 15
                font.bold: true
            }
        }
    }

    function run(action) {
        if (dialog)
            dialog.close(0)
        action()
    }

    Column {
        anchors.fill: parent
        anchors.topMargin: 5

        Item {
            width: parent.width
            height: 60
            CoverArt {
                id: cover
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                size: 50
                radius: 5
                picture: sheet.actions ? sheet.actions.picture : undefined
            }
            Column {
                anchors.left: cover.right
                anchors.leftMargin: 16
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text {
                    width: parent.width
                    text: sheet.actions ? sheet.actions.title : ""
                    color: sheet.foreground
                    font.pixelSize: 16
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    width: parent.width
                    text: sheet.actions ? sheet.actions.artistLine : ""
                    color: sheet.foreground
                    font.pixelSize: 13
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }

        Item { width: 1; height: 5 }
        Divider {
            width: parent.width
            color: ColorManager.lyricsPageDividerColor
            thickness: 0.5
        }
        Item { width: 1; height: 5 }

        MoreRow {
            key: "addToPlaylist"
            iconName: "add"
            onClicked: sheet.run(() => sheet.actions.addToPlaylist())
        }
        MoreRow {
            key: "songInfo"
            iconName: "info_outline"
            iconScale: 0.85
            onClicked: sheet.run(() => sheet.actions.showSongInfo())
        }
        MoreRow {
            key: "adjustLyrics"
            iconName: "subtitles"
            onClicked: sheet.run(() => sheet.actions.openAdjustSheet())
        }
    }
}
