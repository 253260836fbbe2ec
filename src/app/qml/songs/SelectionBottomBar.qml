import QtQuick
import Vestrel

// The bottom bar of the multi-select page: Play Next, Add to Queue, Add to Playlist, and Delete
// for a playlist, each an icon over its label, dimmed and inert while nothing is selected.
Row {
    id: bar
    objectName: "selectionBottomBar"

    property SongListController controller
    readonly property bool active: controller ? controller.selectedCount > 0 : false
    readonly property var items: controller && (controller.listKind === "playlist" || controller.listKind === "favorites")
                                 ? ["playNext", "addToQueue", "addToPlaylist", "delete"]
                                 : ["playNext", "addToQueue", "addToPlaylist"]

    height: 80

    Repeater {
        model: bar.items
        delegate: Item {
            id: action
            required property string modelData
            // The bar itself: the repeater's items are its children.
            readonly property SelectionBottomBar owner: parent as SelectionBottomBar
            objectName: "selection_" + modelData
            width: action.owner ? action.owner.width / action.owner.items.length : 0
            height: 80
            readonly property color tint: Qt.rgba(ColorManager.iconColor.value.r, ColorManager.iconColor.value.g,
                                                  ColorManager.iconColor.value.b,
                                                  action.owner && action.owner.active ? 1 : 0.5)
            Column {
                anchors.centerIn: parent
                MaterialIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: action.modelData === "playNext" ? "navigate_next"
                        : action.modelData === "addToQueue" ? "playlist_add"
                        : action.modelData === "addToPlaylist" ? "add" : "delete"
                    size: 26
                    color: action.tint
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: L10n.text[action.modelData === "delete" ? "deleteText" : action.modelData]
                    font.pixelSize: 12
                    color: action.tint
                }
            }
            MouseArea {
                anchors.fill: parent
                enabled: action.owner !== null && action.owner.active
                onClicked: {
                    CenterOverlay.tryVibrate()
                    action.owner.controller.runSelectionAction(action.modelData)
                }
            }
        }
    }
}
