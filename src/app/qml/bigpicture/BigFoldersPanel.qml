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
    // A row took the focus: it glides to the middle of the list.
    function rowFocused(row: Item, index: int) {
        list.currentIndex = index
        scroller.centre(row)
    }
    function rowActivated(row: Item, index: int) { folders.activate(index, row) }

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
            required property int index
            required property var picture
            required property string name
            // The panel around the list (its direct child).
            readonly property BigFoldersPanel owner: ListView.view.parent as BigFoldersPanel
            objectName: "bigFolderRow_" + index
            width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
            height: 120
            activeFocusOnTab: true
            focus: ListView.isCurrentItem
            readonly property color textColor: ColorManager.textColor.value
            onActiveFocusChanged: if (activeFocus) folderRow.owner.rowFocused(folderRow, folderRow.index)
            Keys.onReturnPressed: folderRow.owner.rowActivated(folderRow, folderRow.index)
            Keys.onEnterPressed: folderRow.owner.rowActivated(folderRow, folderRow.index)
            Gamepad.onActivated: folderRow.owner.rowActivated(folderRow, folderRow.index)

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
                    picture: folderRow.picture
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: folderRow.width - 150
                    text: folderRow.name
                    color: folderRow.textColor
                    font.pixelSize: 18
                    elide: Text.ElideRight
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: { folderRow.forceActiveFocus(); folderRow.owner.rowActivated(folderRow, folderRow.index) }
            }
        }
    }
}
