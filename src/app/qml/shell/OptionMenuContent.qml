import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Vestrel

// Draws one option menu (its rows come from C++) in the animated dialog or in the bottom
// sheet, and closes with the position of the row tapped.
Item {
    id: root
    objectName: "optionMenu"

    property DialogRequest dialog
    // One map per row: key, text, icon.
    property var entries: []
    // "song": song header, compact bold rows, a dialog a third of the window wide;
    // "list" and "queue": plain rows in a dialog 300 wide.
    property string style: "list"
    property string title
    property string subtitle
    property var picture
    // Set by the sheet, which gives the width.
    property bool inSheet: false

    readonly property bool songStyle: style === "song"
    readonly property real rowHeight: songStyle ? 40 : 48
    // The dialog is at most 80 % of the window high; the rows scroll when they do not fit.
    readonly property color textColor: style === "queue" ? ColorManager.specificTextColor : DialogColors.textColor
    readonly property color iconColor: style === "queue" ? ColorManager.specificIconColor : DialogColors.textColor
    readonly property real maxHeight: (Window.height > 0 ? Window.height : 600) * 0.8

    implicitWidth: inSheet ? 0 : (songStyle ? OptionMenus.songOptionsDialogWidth(Window.width) : 300)
    implicitHeight: Math.min(column.implicitHeight, songStyle ? maxHeight : Infinity)

    function choose(index) {
        if (dialog)
            dialog.close(index)
    }

    // The icons of the rows, in a 24 x 24 box.
    readonly property var iconPaths: ({
        "vertical_align_top": "M4 3 H20 V5 H4 Z M12 7 L6.5 12.5 L7.9 13.9 L11 10.8 V21 H13 V10.8 L16.1 13.9 L17.5 12.5 Z",
        "play_arrow": "M8 5 V19 L19 12 Z",
        "navigate_next": "M9.4 6 L8 7.4 L12.6 12 L8 16.6 L9.4 18 L15.4 12 Z",
        "playlist_add": "M3 6 H15 V8 H3 Z M3 10 H15 V12 H3 Z M3 14 H11 V16 H3 Z "
                        + "M17 14 V10 H19 V14 H23 V16 H19 V20 H17 V16 H13 V14 Z",
        "add": "M11 5 H13 V11 H19 V13 H13 V19 H11 V13 H5 V11 H11 Z",
        "people": "M9 5 A3 3 0 1 0 9 11 A3 3 0 1 0 9 5 Z M16 6 A2.5 2.5 0 1 0 16 11 A2.5 2.5 0 1 0 16 6 Z "
                  + "M2 19 C2 15 5.5 13.5 9 13.5 C12.5 13.5 16 15 16 19 Z "
                  + "M17 13.6 C20 14 22 15.5 22 19 H17.5 C17.5 16.5 17.4 15 17 13.6 Z",
        "album": "M12 2 A10 10 0 1 0 12 22 A10 10 0 1 0 12 2 Z M12 9.5 A2.5 2.5 0 1 1 12 14.5 A2.5 2.5 0 1 1 12 9.5 Z",
        "info_outline": "M12 2 A10 10 0 1 0 12 22 A10 10 0 1 0 12 2 Z M12 4 A8 8 0 1 1 12 20 A8 8 0 1 1 12 4 Z "
                        + "M11 11 H13 V17 H11 Z M11 7 H13 V9 H11 Z",
        "edit": "M3 17.25 V21 H6.75 L17.8 9.95 L14.05 6.2 Z M20.7 7.05 C21.1 6.65 21.1 6.05 20.7 5.65 "
                + "L18.35 3.3 C17.95 2.9 17.35 2.9 16.95 3.3 L15.1 5.15 L18.85 8.9 Z",
        "delete": "M9 3 H15 V5 H20 V7 H4 V5 H9 Z M6 8.5 H18 L17 20 C16.9 20.6 16.4 21 15.8 21 "
                  + "H8.2 C7.6 21 7.1 20.6 7 20 Z",
        "close": "M6.4 5 L5 6.4 L10.6 12 L5 17.6 L6.4 19 L12 13.4 L17.6 19 L19 17.6 L13.4 12 L19 6.4 L17.6 5 "
                 + "L12 10.6 Z",
        "shuffle": "M10.6 9.2 L5.4 4 L4 5.4 L9.2 10.6 Z M14.5 4 L16.5 6 L4 18.6 L5.4 20 L18 7.5 L20 9.5 V4 Z "
                   + "M14.8 13.4 L13.4 14.8 L16.5 18 L14.5 20 H20 V14.5 L18 16.5 Z",
        "select": "M3 5 H9 V11 H3 Z M11 7 H21 V9 H11 Z M3 13 H9 V19 H3 Z M11 15 H21 V17 H11 Z",
        "sequence": "M7 4 L3 8 H6 V20 H8 V8 H11 Z M17 20 L21 16 H18 V4 H16 V16 H13 Z"
    })

    Column {
        id: column
        width: root.width

        Item { width: 1; height: root.songStyle ? 5 : 10 }

        // The song: cover, title, artist and album.
        Row {
            visible: root.songStyle
            x: 16
            width: parent.width - 32
            spacing: 12
            CoverArt {
                size: 50
                radius: 5
                picture: root.picture
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 62
                Text {
                    objectName: "optionMenuTitle"
                    width: parent.width
                    text: root.title
                    color: root.textColor
                    font.pixelSize: 16
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    width: parent.width
                    text: root.subtitle
                    color: root.textColor
                    opacity: 0.7
                    font.pixelSize: 13
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
        Item { visible: root.songStyle; width: 1; height: 5 }
        Rectangle {
            visible: root.songStyle
            width: parent.width
            height: 0.5
            color: ColorManager.dividerColor.value
        }
        Item { visible: root.songStyle; width: 1; height: 5 }

        ListView {
            id: rows
            width: parent.width
            height: root.songStyle
                    ? Math.min(contentHeight, root.maxHeight - y - 10)
                    : contentHeight
            interactive: contentHeight > height
            clip: interactive
            boundsBehavior: Flickable.StopAtBounds
            // Each row carries the menu it belongs to.
            model: root.entries.map(entry => Object.assign({"menu": root}, entry))
            delegate: ItemDelegate {
                id: row
                required property var modelData
                required property int index
                readonly property OptionMenuContent menu: modelData.menu
                objectName: "option_" + modelData.key
                width: ListView.view.width
                height: row.menu.rowHeight
                activeFocusOnTab: true
                focus: index === 0
                leftPadding: 16
                rightPadding: 16
                contentItem: Row {
                    spacing: 16
                    PathIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        size: 22
                        path: row.menu.iconPaths[row.modelData.icon] || ""
                        color: row.menu.iconColor
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: row.availableWidth - 38
                        text: row.modelData.text
                        color: row.menu.textColor
                        font.pixelSize: 15
                        font.weight: row.menu.songStyle ? Font.Bold : Font.Normal
                        elide: Text.ElideRight
                    }
                }
                background: Rectangle {
                    color: row.down ? Qt.rgba(0.5, 0.5, 0.5, 0.25)
                                    : row.hovered || row.visualFocus ? Qt.rgba(0.5, 0.5, 0.5, 0.12)
                                                                     : "transparent"
                }
                onClicked: row.menu.choose(index)
            }
        }

        Item { width: 1; height: 10 }
    }
}
