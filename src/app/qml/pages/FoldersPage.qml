import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// The phone folders page: the app bar titled "Folders" above one row per music folder.
NarrowPageFrame {
    id: page
    objectName: "foldersPage"

    title: L10n.text.folders
    body: Component {
        ListView {
            id: folderList
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // The arrow keys move the focus between items (as the gamepad does), not the list.
            keyNavigationEnabled: false
            ScrollIndicator.vertical: ListScrollIndicator {}
            model: folders.entries
            delegate: FolderRow {
                width: ListView.view.width
                controller: folders
            }
            // Keeps the last row clear of the floating play bar.
            footer: Column {
                width: ListView.view.width
                EmptyState {
                    objectName: "noFoldersState"
                    width: parent.width
                    title: folders.noFolders ? L10n.text.noMusicFoldersYet : ""
                    hint: L10n.text.noSongsYetHint
                    offersSourceActions: true
                }
                Item { width: 1; height: 60 }
            }
        }
    }

    FoldersController {
        id: folders
    }
}
