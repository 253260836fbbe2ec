import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// The Folders panel: one 120 high row per music folder with its first cover and path;
// activating a row opens the folder's page.
FocusScope {
    id: panel

    property real topOffset: 0
    readonly property bool narrow: PageRoutes.isTooNarrow(width)

    function focusFirst() {
        list.forceActiveFocus()
    }

    BigCardsModel {
        id: folders
        kind: "folders"
    }

    ListView {
        id: list
        objectName: "bigFolderList"
        anchors.fill: parent
        focus: true
        model: folders
        topMargin: panel.topOffset + 75
        bottomMargin: panel.topOffset + 75
        leftMargin: panel.narrow ? 20 : 40
        rightMargin: panel.narrow ? 20 : 40
        keyNavigationEnabled: true
        highlightFollowsCurrentItem: false
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        BigCenterScroller {
            id: scroller
            flickable: list
            duration: 150
        }

        delegate: Item {
            id: folderRow
            objectName: "bigFolderRow_" + index
            width: list.width - list.leftMargin - list.rightMargin
            height: 120
            activeFocusOnTab: true
            focus: ListView.isCurrentItem
            readonly property color textColor: ColorManager.textColor.value
            onActiveFocusChanged: if (activeFocus) { list.currentIndex = index; scroller.centre(folderRow) }
            Keys.onReturnPressed: folders.activate(index, folderRow)
            Keys.onEnterPressed: folders.activate(index, folderRow)
            Gamepad.onActivated: folders.activate(index, folderRow)

            Rectangle {
                anchors.fill: parent
                anchors.margins: 2
                radius: 15
                color: folderRow.activeFocus ? Qt.rgba(folderRow.textColor.r, folderRow.textColor.g, folderRow.textColor.b, 0.14)
                                             : "transparent"
                border.width: folderRow.activeFocus ? 2 : 0
                border.color: Qt.rgba(folderRow.textColor.r, folderRow.textColor.g, folderRow.textColor.b, 0.5)
            }
            Row {
                anchors.verticalCenter: parent.verticalCenter
                x: 20
                spacing: 10
                CoverArt {
                    objectName: "heroCover"
                    size: 100
                    radius: 10
                    picture: model.picture
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: folderRow.width - 150
                    text: model.name
                    color: folderRow.textColor
                    font.pixelSize: 18
                    elide: Text.ElideRight
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: { folderRow.forceActiveFocus(); folders.activate(index, folderRow) }
            }
        }
    }
}
