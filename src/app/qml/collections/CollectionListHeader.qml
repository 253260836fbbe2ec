import QtQuick
import Vestrel

// The desktop page's header row: the page icon, the title over the count of shown items,
// and at the right the switches of sort direction, random order and picture size.
Item {
    id: header
    objectName: "collectionHeader"

    property CollectionListController listState

    height: 80

    MaterialIcon {
        id: icon
        objectName: "collectionHeaderIcon"
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        name: header.listState ? header.listState.headerIcon : ""
        size: 50
        color: ColorManager.iconColor.value
    }

    Column {
        anchors.left: icon.right
        anchors.leftMargin: 16
        anchors.right: switches.left
        anchors.verticalCenter: parent.verticalCenter
        Text {
            objectName: "collectionTitle"
            width: parent.width
            text: header.listState ? header.listState.title : ""
            font.pixelSize: 20
            font.bold: true
            elide: Text.ElideRight
            color: ColorManager.textColor.value
        }
        Text {
            objectName: "collectionCount"
            width: parent.width
            text: header.listState ? header.listState.countText : ""
            font.pixelSize: 12
            elide: Text.ElideRight
            color: ColorManager.textColor.value
        }
    }

    Item {
        id: switches
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: header.listState && header.listState.isAscendingNotifier ? 320 : 100
        height: 40

        Row {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            spacing: 5
            rightPadding: 5
            ToggleSwitch {
                objectName: "sortDirectionSwitch"
                visible: header.listState ? header.listState.showsSortDirection : false
                valueNotifier: header.listState ? header.listState.isAscendingNotifier : null
                trueText: L10n.text.ascending
                falseText: L10n.text.descending
                onChanged: header.listState.saveSettings()
            }
            ToggleSwitch {
                objectName: "randomizeSwitch"
                visible: header.listState ? header.listState.randomizeNotifier !== null : false
                valueNotifier: header.listState ? header.listState.randomizeNotifier : null
                trueText: L10n.text.randomize
                falseText: L10n.text.normal
                onChanged: header.listState.updateCurrentList()
            }
            ToggleSwitch {
                objectName: "pictureSizeSwitch"
                valueNotifier: header.listState ? header.listState.largePictureNotifier : null
                trueText: L10n.text.large
                falseText: L10n.text.small
                onChanged: header.listState.saveSettings()
            }
        }
    }
}
