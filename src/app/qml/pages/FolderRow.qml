import QtQuick
import Vestrel

// One music folder: its first song's cover (the music note when it is empty) and its path
// on one line; a tap (or Enter) opens the folder's page.
Item {
    id: folderRow

    required property var modelData
    required property int index
    property FoldersController controller

    objectName: "folderRow"
    height: 64
    activeFocusOnTab: true
    Keys.onReturnPressed: controller.openFolder(index)
    Gamepad.onActivated: controller.openFolder(index)

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: hover.hovered || folderRow.activeFocus
               ? Qt.rgba(ColorManager.textColor.value.r, ColorManager.textColor.value.g,
                         ColorManager.textColor.value.b, 0.08)
               : "transparent"
    }

    CoverArt {
        id: cover
        x: 20
        anchors.verticalCenter: parent.verticalCenter
        size: 50
        radius: 5
        picture: folderRow.modelData.picture
        flightTag: folderRow.modelData.tag
    }

    Text {
        objectName: "folderPath"
        anchors.left: cover.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        text: folderRow.modelData.path
        color: ColorManager.textColor.value
        font.pixelSize: 15
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: folderRow.controller.openFolder(folderRow.index)
    }
}
