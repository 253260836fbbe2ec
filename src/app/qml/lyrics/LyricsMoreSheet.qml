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
                    text: sheet.actions ? sheet.actions.song.title : ""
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

        Repeater {
            model: [
                { key: "addToPlaylist", icon: "add", scale: 1 },
                { key: "songInfo", icon: "info_outline", scale: 0.85 },
                { key: "adjustLyrics", icon: "subtitles", scale: 1 }
            ]
            ItemDelegate {
                id: moreRow
                required property var modelData
                objectName: "lyricsMore_" + modelData.key
                width: sheet.width
                height: 44
                leftPadding: 16
                background: Rectangle {
                    color: moreRow.hovered ? Qt.rgba(sheet.foreground.r, sheet.foreground.g, sheet.foreground.b, 0.08)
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
                            name: moreRow.modelData.icon
                            size: 24 * moreRow.modelData.scale
                            color: sheet.foreground
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: L10n.text[moreRow.modelData.key]
                        color: sheet.foreground
                        font.pixelSize: 15
                        font.bold: true
                    }
                }
                onClicked: {
                    const actions = sheet.actions
                    switch (modelData.key) {
                    case "addToPlaylist": sheet.run(() => actions.addToPlaylist()); break
                    case "songInfo": sheet.run(() => actions.showSongInfo()); break
                    case "adjustLyrics": sheet.run(() => actions.openAdjustSheet()); break
                    }
                }
            }
        }
    }
}
