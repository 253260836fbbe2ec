import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// The desktop folders page: the title bar, a header with the folder count, then one row
// per music folder.
Item {
    id: panel
    objectName: "foldersPanel"

    FoldersController {
        id: folders
    }

    TitleBar {
        id: titleBar
        objectName: "titleBar"
        width: parent.width
        isMainPage: true
    }

    Flickable {
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: column.height
        clip: true
        ScrollBar.vertical: ListScrollBar {}

        Column {
            id: column
            width: parent.width

            Item {
                id: header
                objectName: "foldersHeader"
                x: 30
                width: parent.width - 60
                height: 80
                activeFocusOnTab: true

                FocusHighlight {}

                MaterialIcon {
                    id: icon
                    anchors.verticalCenter: parent.verticalCenter
                    name: "folder"
                    size: 50
                    color: ColorManager.iconColor.value
                }
                Column {
                    anchors.left: icon.right
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        objectName: "foldersTitle"
                        text: L10n.text.folders
                        color: ColorManager.textColor.value
                        font.pixelSize: 20
                        font.bold: true
                    }
                    Text {
                        objectName: "foldersCount"
                        text: L10n.count.folderCount(folders.entries.length)
                        color: ColorManager.textColor.value
                        font.pixelSize: 12
                    }
                }
            }

            Divider {
                width: parent.width
                height: 0.5
                thickness: 0.5
                indent: 30
                endIndent: 30
            }

            Item { width: 1; height: 15 }

            EmptyState {
                objectName: "noFoldersState"
                width: column.width
                title: folders.noFolders ? L10n.text.noMusicFoldersYet : ""
                hint: L10n.text.noSongsYetHint
                offersSourceActions: true
            }
            Repeater {
                model: folders.entries
                FolderRow {
                    x: 40
                    width: (parent ? parent.width : 0) - 80
                    controller: folders
                }
            }
        }
    }
}
