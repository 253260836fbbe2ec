import QtQuick
import Vestrel

// The adjust-sidebar dialog: one row per page of the sidebar's group, in order; the check
// button makes a page the start page (the start page has none), and dragging a row by its
// handle moves the page. Both are stored at once.
Item {
    id: content

    property DialogRequest dialog
    readonly property bool smallScreen: Math.min(Screen.width, Screen.height) < 600

    width: smallScreen ? 300 : 400
    implicitWidth: width
    implicitHeight: rows.height + 20
    height: implicitHeight

    SidebarController {
        id: controller
    }

    Column {
        id: rows
        objectName: "adjustSidebarRows"
        x: 20
        y: 10
        width: content.width - 40

        Repeater {
            id: repeater
            model: controller.dialogEntries

            Item {
                id: slot
                required property var modelData
                required property int index
                readonly property string key: modelData.key
                width: parent ? parent.width : 0
                height: 50
                z: handle.active ? 2 : 1

                Rectangle {
                    id: rowItem
                    objectName: "adjustRow_" + slot.index
                    width: slot.width
                    height: 50
                    color: "transparent"

                    MaterialIcon {
                        id: rowIcon
                        anchors.verticalCenter: parent.verticalCenter
                        name: slot.modelData.icon
                        size: 26
                        color: DialogColors.textColor
                    }

                    Text {
                        anchors.left: rowIcon.right
                        anchors.leftMargin: 10
                        anchors.right: check.left
                        anchors.verticalCenter: parent.verticalCenter
                        text: L10n.text[slot.modelData.textKey]
                        color: DialogColors.textColor
                        font.pixelSize: 15
                        elide: Text.ElideRight
                    }

                    IconToolButton {
                        id: check
                        objectName: "adjustCheck_" + slot.key
                        anchors.right: dragIcon.left
                        anchors.rightMargin: 4
                        anchors.verticalCenter: parent.verticalCenter
                        visible: slot.key !== controller.defaultKey
                        iconName: "check"
                        iconColor: DialogColors.textColor
                        onClicked: controller.setDefaultKey(slot.key)
                    }

                    MaterialIcon {
                        id: dragIcon
                        objectName: "adjustHandle_" + slot.index
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        name: "reorder"
                        size: 24
                        color: DialogColors.textColor

                        HoverHandler {
                            cursorShape: Qt.PointingHandCursor
                        }

                        DragHandler {
                            id: handle
                            target: rowItem
                            xAxis.enabled: false
                            dragThreshold: 2
                            onActiveChanged: {
                                if (active)
                                    return
                                const to = Math.max(0, Math.min(repeater.count - 1,
                                                                Math.round((slot.y + rowItem.y) / 50)))
                                rowItem.y = 0
                                controller.moveGroupEntry(slot.index, to)
                            }
                        }
                    }

                }
            }
        }
    }
}
