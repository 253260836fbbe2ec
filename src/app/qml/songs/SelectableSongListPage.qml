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
    readonly property bool reorderable: controller ? controller.reorderable : false
    readonly property bool enabledBar: controller ? controller.selectedCount > 0 : false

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

        ListView {
            id: list
            objectName: "selectableRows"
            anchors.top: topRow.bottom
            anchors.bottom: bottomBar.top
            width: parent.width
            clip: true
            model: popup.controller ? popup.controller.rows : null
            delegate: SelectableSongListTile {
                width: list.width
                controller: popup.controller
                reorderable: popup.reorderable
                view: list
            }
        }

        Row {
            id: bottomBar
            objectName: "selectionBottomBar"
            anchors.bottom: parent.bottom
            width: parent.width
            height: 80
            readonly property var items: popup.controller && popup.controller.listKind === "playlist"
                                         || popup.controller && popup.controller.listKind === "favorites"
                                         ? ["playNext", "addToQueue", "addToPlaylist", "delete"]
                                         : ["playNext", "addToQueue", "addToPlaylist"]
            Repeater {
                model: bottomBar.items
                delegate: Item {
                    required property string modelData
                    objectName: "selection_" + modelData
                    width: bottomBar.width / bottomBar.items.length
                    height: 80
                    readonly property color tint: Qt.rgba(ColorManager.iconColor.value.r, ColorManager.iconColor.value.g,
                                                          ColorManager.iconColor.value.b, popup.enabledBar ? 1 : 0.5)
                    Column {
                        anchors.centerIn: parent
                        MaterialIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: modelData === "playNext" ? "navigate_next" : modelData === "addToQueue" ? "playlist_add"
                                : modelData === "addToPlaylist" ? "add" : "delete"
                            size: 26
                            color: parent.parent.tint
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: L10n.text[modelData === "delete" ? "deleteText" : modelData]
                            font.pixelSize: 12
                            color: parent.parent.tint
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: popup.enabledBar
                        onClicked: {
                            CenterOverlay.tryVibrate()
                            popup.controller.runSelectionAction(modelData)
                        }
                    }
                }
            }
        }
    }
}
