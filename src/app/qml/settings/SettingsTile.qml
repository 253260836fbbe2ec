import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// One row of the settings list: a leading icon, the title and an optional trailing
// control. Outside the phone form it stands inside side insets and its hover and press
// highlight is a rounded shape of radius 10.
ItemDelegate {
    id: tile

    property string key
    property string iconName
    property string title
    property real iconSize: 24
    // The width of the icon's box (the list's icon size), so that titles line up.
    property real leadingWidth: iconSize
    // Side insets of the tile frame; 0 draws the tile edge to edge.
    property real sideInset: 30
    property Component trailing: null

    // The icon in its box, the title and the trailing control's slot.
    component TileContent: Item {
        id: content
        property string iconName
        property real iconSize
        property real leadingWidth
        property real iconScale: 1
        property string title
        property Component trailing
        // Every row's title starts at the same place, whatever its icon's size.
        Item {
            id: leading
            width: Math.max(content.leadingWidth, content.iconSize)
            height: parent.height
            MaterialIcon {
                anchors.centerIn: parent
                name: content.iconName
                size: content.iconSize
                scale: content.iconScale
                color: ColorManager.iconColor.value
            }
        }
        Text {
            objectName: "settingsTileTitle"
            anchors.left: leading.right
            anchors.leftMargin: 16
            anchors.right: trailingSlot.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: content.title
            color: ColorManager.textColor.value
            font.pixelSize: 16
            elide: Text.ElideRight
        }
        Loader {
            id: trailingSlot
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: content.trailing
        }
    }

    objectName: "settingsTile_" + key
    width: parent ? parent.width : 0
    height: 56
    leftInset: sideInset
    rightInset: sideInset
    leftPadding: sideInset + 16
    rightPadding: sideInset + 16
    activeFocusOnTab: true

    background: Rectangle {
        radius: tile.sideInset > 0 ? 10 : 0
        color: tile.down ? ColorManager.selectedItemColor.value
                         : (tile.hovered || tile.visualFocus
                            ? Qt.rgba(ColorManager.selectedItemColor.value.r, ColorManager.selectedItemColor.value.g,
                                      ColorManager.selectedItemColor.value.b, 0.45)
                            : "transparent")
    }

    contentItem: TileContent {
        iconName: tile.iconName
        iconSize: tile.iconSize
        leadingWidth: tile.leadingWidth
        title: tile.title
        trailing: tile.trailing
        // The waves glyph fills its box more than the others.
        iconScale: tile.key === "waveScrollEffect" ? 0.9 : 1
    }
}
