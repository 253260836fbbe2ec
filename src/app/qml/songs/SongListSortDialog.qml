import QtQuick
import Vestrel

// The desktop sort dialog: Default, the modification-time orders and the two random orders;
// the active type has a check mark.
Item {
    id: root
    objectName: "songListSortDialog"

    property DialogRequest dialog
    property SongListController controller

    implicitWidth: 300
    implicitHeight: column.implicitHeight + 20

    Column {
        id: column
        y: 10
        width: root.width
        Repeater {
            model: SongSortLabels.dialogTypes()
            delegate: Rectangle {
                id: entry
                required property int modelData
                // The dialog around the list (the delegate's parent is the column).
                readonly property SongListSortDialog owner: parent ? parent.parent as SongListSortDialog : null
                width: parent ? parent.width : 0
                height: 48
                color: area.containsMouse ? Qt.rgba(0.5, 0.5, 0.5, 0.15) : "transparent"
                Text {
                    anchors.left: parent.left
                    anchors.leftMargin: 20
                    anchors.verticalCenter: parent.verticalCenter
                    text: L10n.text[SongSortLabels.textKeyOf(entry.modelData)]
                    color: DialogColors.textColor
                    font.pixelSize: 15
                }
                MaterialIcon {
                    anchors.right: parent.right
                    anchors.rightMargin: 20
                    anchors.verticalCenter: parent.verticalCenter
                    visible: entry.owner && entry.owner.controller && entry.owner.controller.sortType === entry.modelData
                    name: "check"
                    size: 20
                    color: DialogColors.textColor
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        const type = entry.modelData
                        const controller = entry.owner.controller
                        entry.owner.dialog.close(type)
                        controller.chooseSortType(type)
                    }
                }
            }
        }
    }
}
