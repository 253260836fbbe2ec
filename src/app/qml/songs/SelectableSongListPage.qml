import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Vestrel

// The full-window multi-select page of a phone song list. It shares the list's selection:
// "Select All" and one check box per row, "Complete" to close, drag handles while the list
// may be reordered, and a bottom bar (Play Next, Add to Queue, Add to Playlist, and Delete for
// a playlist) enabled while something is selected.
Popup {
    id: popup
    objectName: "selectableSongListPage"

    property SongListController controller

    parent: T.Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    closePolicy: Popup.CloseOnEscape
    // The page colour over an opaque base, so the list below never shows through.
    background: Rectangle {
        color: ColorManager.specificBgBaseColor
        Rectangle {
            anchors.fill: parent
            color: ColorManager.pageBackgroundColor.value
        }
    }

    Item {
        anchors.fill: parent

        Row {
            id: appBar
            width: parent.width
            height: 56
            leftPadding: 4
            IconToolButton {
                objectName: "selectionBack"
                anchors.verticalCenter: parent.verticalCenter
                iconName: "arrow_back"
                iconSize: 24
                onClicked: popup.close()
            }
        }

        Item {
            id: topRow
            anchors.top: appBar.bottom
            width: parent.width
            height: 48
            SongListCheckBox {
                id: allBox
                objectName: "selectAllBox"
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                checked: popup.controller ? popup.controller.allSelected : false
                onToggled: popup.controller.setAllSelected(!checked)
            }
            Text {
                anchors.left: allBox.right
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.text.selectAll
                font.pixelSize: 16
                color: ColorManager.textColor.value
            }
            Text {
                objectName: "completeButton"
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                anchors.verticalCenterOffset: -2
                text: L10n.text.complete
                font.pixelSize: 16
                color: ColorManager.textColor.value
                MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: popup.close() }
            }
        }

        SongControllerView {
            id: list
            objectName: "selectableRows"
            anchors.top: topRow.bottom
            anchors.bottom: bottomBar.top
            width: parent.width
            clip: true
            controller: popup.controller
            model: popup.controller ? popup.controller.rows : null
            delegate: SelectableSongListTile {
                id: tile
                readonly property SongControllerView rows: ListView.view as SongControllerView
                width: tile.rows.width
                controller: tile.rows.controller
                reorderable: tile.rows.controller ? tile.rows.controller.reorderable : false
                view: tile.rows
            }
        }

        SelectionBottomBar {
            id: bottomBar
            anchors.bottom: parent.bottom
            width: parent.width
            controller: popup.controller
        }
    }
}
