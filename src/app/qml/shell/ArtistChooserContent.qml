import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Vestrel

// The choice among a song's artists: one row per artist with the cover of its first song;
// a tap closes with the artist's name.
Item {
    id: root
    objectName: "artistChooser"

    property DialogRequest dialog
    // One map per artist: name, picture.
    property var artists: []

    implicitWidth: 300
    implicitHeight: Math.min(list.contentHeight, (Window.height > 0 ? Window.height : 600) * 0.8 - 24) + 24

    ListView {
        id: list
        x: 12
        y: 12
        width: root.width - 24
        height: root.height - 24
        clip: contentHeight > height
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        model: root.artists
        delegate: ItemDelegate {
            id: row
            required property var modelData
            required property int index
            objectName: "artist_" + modelData.name
            width: ListView.view.width
            height: 66
            activeFocusOnTab: true
            focus: index === 0
            padding: 0
            contentItem: Row {
                spacing: 10
                Item { width: 0; height: 1 }
                CoverArt {
                    anchors.verticalCenter: parent.verticalCenter
                    size: 50
                    radius: 5
                    picture: row.modelData.picture
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: row.width - 80
                    text: row.modelData.name
                    color: DialogColors.textColor
                    font.pixelSize: 15
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            background: Rectangle {
                radius: 5
                color: row.down ? Qt.rgba(0.5, 0.5, 0.5, 0.25)
                                : row.hovered || row.visualFocus ? Qt.rgba(0.5, 0.5, 0.5, 0.12)
                                                                 : "transparent"
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            onClicked: {
                const chooser = ListView.view.parent as ArtistChooserContent
                if (chooser.dialog)
                    chooser.dialog.close(modelData.name)
            }
        }
    }
}
