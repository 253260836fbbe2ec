import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// The 220-wide navigation column: a header that moves the window, then the user's group of
// library pages, most and recently played, the playlists page (with its add button), the
// favourites and every other playlist (drag to reorder), and in a narrow window the
// settings row. Tapping a row makes its page current; with `waitsBeforeTap` set, `beforeTap`
// is emitted first (the drawer closes) and the row acts 250 ms after it.
Rectangle {
    id: sidebar

    // Whether every row's action is announced by `beforeTap` and then waits a moment.
    property bool waitsBeforeTap: false
    signal beforeTap()
    readonly property bool narrow: PageRoutes.isTooNarrow(Window.width)
    readonly property alias controller: controller
    readonly property alias list: list

    width: 220
    color: ColorManager.sidebarColor.value
    Behavior on color { ColorAnimation { duration: 200 } }

    SidebarController {
        id: controller
        waitsBeforeActing: sidebar.waitsBeforeTap
        onEditRequested: Dialogs.showAnimationDialog(adjustDialog, {})
        onBeforeDeleteRequested: if (sidebar.waitsBeforeTap) sidebar.beforeTap()
    }

    Component {
        id: adjustDialog
        AdjustSidebarDialog {}
    }

    Timer {
        id: delayedAction
        property string key
        interval: controller.beforeTapDelayMs
        onTriggered: controller.select(key)
    }

    function activate(key) {
        if (waitsBeforeTap) {
            beforeTap()
            delayedAction.key = key
            delayedAction.restart()
        } else {
            controller.select(key)
        }
    }

    // A playlist row being dragged and the pointer's height in the list.
    property Item draggedRow: null
    property real dragPointerY: 0
    // Held within this distance of the list's top or bottom edge, a dragged row scrolls the
    // list by `dragScrollStep` every 16 ms.
    readonly property real dragEdge: 40
    readonly property real dragScrollStep: 8

    Timer {
        interval: 16
        repeat: true
        running: sidebar.draggedRow !== null
        onTriggered: {
            const max = Math.max(0, list.contentHeight - list.height)
            let target = list.contentY
            if (sidebar.dragPointerY < sidebar.dragEdge)
                target = Math.max(0, list.contentY - sidebar.dragScrollStep)
            else if (sidebar.dragPointerY > list.height - sidebar.dragEdge)
                target = Math.min(max, list.contentY + sidebar.dragScrollStep)
            // The held row moves with the rows' scroll, so it stays under the pointer (as the
            // drag handler places it at the pointer's next move).
            const scrolled = target - list.contentY
            list.contentY = target
            if (sidebar.draggedRow)
                sidebar.draggedRow.y += scrolled
        }
    }

    function textOf(entry) {
        return entry.textKey !== "" ? L10n.text[entry.textKey] : entry.text
    }

    // The header: program icon and name; moves the window.
    Item {
        id: header
        objectName: "sidebarHeader"
        width: parent.width
        height: 75

        WindowMoveArea {
            anchors.fill: parent
        }

        Row {
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: -10
            spacing: 5

            Rectangle {
                width: 28
                height: 28
                y: 2
                radius: 7
                color: ColorManager.highlightTextColor.value
                MaterialIcon {
                    anchors.centerIn: parent
                    name: "music_note"
                    size: 20
                    color: ColorManager.sidebarColor.value
                }
            }

            Text {
                objectName: "sidebarTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.text.vestrel
                color: ColorManager.highlightTextColor.value
                font.pixelSize: 20
                font.bold: true
            }
        }
    }

    Flickable {
        id: list
        objectName: "sidebarList"
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: column.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ScrollBar.vertical: ScrollBar {
            id: scrollBar
            width: 5
            // Only when the rows do not fit.
            visible: list.contentHeight > list.height
            policy: ScrollBar.AsNeeded
            contentItem: Rectangle {
                implicitWidth: 5
                radius: 2.5
                color: ColorManager.iconColor.value
                opacity: scrollBar.active ? 0.5 : 0.25
            }
        }

        Column {
            id: column
            width: list.width

            // The rows carry the sidebar they act in.
            Repeater {
                model: Array.from(controller.groupEntries, entry => Object.assign({"sidebar": sidebar}, entry))
                SidebarItem {
                    required property var modelData
                    readonly property Sidebar bar: modelData.sidebar
                    objectName: "sidebar_" + modelData.key
                    visible: modelData.key !== ""
                    height: visible ? 40 : 0
                    key: modelData.key
                    text: bar.textOf(modelData)
                    iconName: modelData.icon
                    onTapped: bar.activate(key)
                    onSecondaryTapped: bar.controller.showGroupMenu()
                }
            }

            SidebarDivider {}

            Repeater {
                model: Array.from(controller.fixedEntries, entry => Object.assign({"sidebar": sidebar}, entry)).slice(0, 2)
                SidebarItem {
                    required property var modelData
                    readonly property Sidebar bar: modelData.sidebar
                    objectName: "sidebar_" + modelData.key
                    key: modelData.key
                    text: bar.textOf(modelData)
                    iconName: modelData.icon
                    onTapped: bar.activate(key)
                }
            }

            SidebarDivider {}

            SidebarItem {
                objectName: "sidebar_playlists"
                key: "playlists"
                text: L10n.text.playlists
                iconName: "queue_music"
                onTapped: sidebar.activate(key)
                trailing: IconToolButton {
                    objectName: "sidebarAddPlaylist"
                    iconName: "add"
                    iconSize: 20
                    padding: 2
                    implicitWidth: 26
                    implicitHeight: 26
                    onClicked: controller.showCreatePlaylistDialog()
                }
            }

            Item { width: 1; height: 5 }

            // Favourites first, never moved nor deleted; then the others, which a drag reorders.
            Repeater {
                id: playlistRows
                model: controller.playlistEntries

                Item {
                    id: slot
                    required property var modelData
                    required property int index
                    width: parent ? parent.width : 0
                    height: 40
                    z: rowItem.dragged ? 2 : 1

                    SidebarItem {
                        id: rowItem
                        objectName: "sidebar_" + slot.modelData.key
                        property bool dragged: dragHandler.active
                        width: slot.width
                        key: slot.modelData.key
                        text: sidebar.textOf(slot.modelData)
                        onTapped: sidebar.activate(key)
                        onSecondaryTapped: controller.showPlaylistMenu(slot.modelData.index)
                        icon: CoverArt {
                            size: 30
                            radius: 3
                            picture: slot.modelData.picture
                        }

                        DragHandler {
                            id: dragHandler
                            enabled: slot.index > 0
                            xAxis.enabled: false
                            onCentroidChanged: {
                                if (active)
                                    sidebar.dragPointerY = list.mapFromItem(null, centroid.scenePosition.x,
                                                                            centroid.scenePosition.y).y
                            }
                            onActiveChanged: {
                                if (active) {
                                    sidebar.draggedRow = rowItem
                                    return
                                }
                                sidebar.draggedRow = null
                                const offset = slot.y + rowItem.y - playlistRows.itemAt(1).y
                                const target = Math.round(offset / 40)
                                rowItem.y = 0
                                const count = controller.playlistEntries.length - 1
                                controller.movePlaylist(slot.index - 1, Math.max(0, Math.min(count - 1, target)))
                            }
                        }
                    }
                }
            }

            Item {
                visible: sidebar.narrow
                width: 1
                height: 5
            }

            SidebarItem {
                objectName: "sidebar_settings"
                visible: sidebar.narrow
                key: "settings"
                text: L10n.text.settings
                iconName: "settings"
                onTapped: sidebar.activate(key)
            }

            Item {
                visible: sidebar.narrow
                width: 1
                height: 40
            }

            Item { width: 1; height: 10 }
        }
    }

    component SidebarDivider: Item {
        width: parent ? parent.width : 0
        height: 11
        Divider {
            anchors.centerIn: parent
            width: parent.width
            height: 1
            thickness: 0.5
            indent: 20
            endIndent: 20
        }
    }
}
