import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// One link row of the About page: leading icon, title, a chevron pointing right, and a
// rounded highlight on hover and press.
ItemDelegate {
    id: tile

    property string iconName
    property string title

    height: 48
    padding: 12
    background: Rectangle {
        radius: 10
        color: ColorManager.textColor.value
        opacity: tile.down ? 0.12 : (tile.hovered ? 0.06 : 0)
    }
    contentItem: Row {
        spacing: 16
        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: tile.iconName
            color: ColorManager.iconColor.value
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: tile.availableWidth - 2 * 24 - 2 * 16
            text: tile.title
            color: ColorManager.textColor.value
            font.pixelSize: 15
            elide: Text.ElideRight
        }
        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron_right"
            color: ColorManager.iconColor.value
        }
    }
}
