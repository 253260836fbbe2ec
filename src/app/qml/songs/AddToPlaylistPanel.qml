import QtQuick
import Vestrel

// The add-to-playlist dialog: "Create Playlist" (the list then shows the new playlist at its
// end), a divider and every playlist, the favourites first; a tap on a playlist starts adding
// the songs and closes the dialog at once.
Item {
    id: panel
    objectName: "add2PlaylistPanel"

    property DialogRequest dialog
    property var songs: []
    property var entries: PlaylistDialogs.playlistEntries()

    implicitWidth: PlaylistDialogs.panelWidth(Window.width, Window.height)
    implicitHeight: PlaylistDialogs.panelHeight(Window.height)

    Rectangle {
        id: createRow
        objectName: "createPlaylistRow"
        width: panel.width
        height: 60
        color: createArea.pressed ? Qt.rgba(0.5, 0.5, 0.5, 0.15) : "transparent"
        Rectangle {
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 4
            color: Qt.rgba(1, 1, 1, 0.3)
            MaterialIcon {
                anchors.centerIn: parent
                name: "add"
                size: 32
                color: ColorManager.specificIconColor
            }
        }
        Text {
            x: 72
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.text.createPlaylist
            font.pixelSize: 14
            color: ColorManager.specificTextColor
        }
        MouseArea {
            id: createArea
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: PlaylistDialogs.createPlaylist().then(tried => {
                if (tried)
                    panel.entries = PlaylistDialogs.playlistEntries()
            })
        }
    }

    Rectangle {
        id: divider
        anchors.top: createRow.bottom
        width: panel.width
        height: 1
        color: ColorManager.specificDividerColor
    }

    ListView {
        objectName: "playlistRows"
        anchors.top: divider.bottom
        anchors.bottom: parent.bottom
        width: panel.width
        clip: true
        model: panel.entries
        delegate: Rectangle {
            id: entry
            required property int index
            required property var modelData
            // The panel around the list (its direct child).
            readonly property AddToPlaylistPanel owner: ListView.view.parent as AddToPlaylistPanel
            objectName: "playlistRow"
            width: ListView.view.width
            height: 54
            color: rowArea.pressed ? Qt.rgba(0.5, 0.5, 0.5, 0.15) : "transparent"
            CoverArt {
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                size: 40
                width: 40
                height: 40
                radius: 4
                picture: entry.modelData.picture
            }
            Text {
                x: 72
                width: parent.width - 88
                anchors.verticalCenter: parent.verticalCenter
                text: entry.modelData.text
                elide: Text.ElideRight
                font.pixelSize: 14
                color: ColorManager.specificTextColor
            }
            MouseArea {
                id: rowArea
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    PlaylistDialogs.addTo(entry.modelData.playlist, entry.owner.songs)
                    entry.owner.dialog.close(entry.index)
                }
            }
        }
    }
}
