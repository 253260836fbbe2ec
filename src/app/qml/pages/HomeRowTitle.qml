import QtQuick
import Vestrel

// The title of a home row with its forward arrow: a tap (or Enter) shows the row's
// library page.
Item {
    id: rowTitle

    property string text
    property string rootKey

    function open() { LayersManager.switchRootLayer(rootKey) }

    width: parent ? parent.width : 0
    height: titleRow.height
    objectName: "homeTitle_" + rootKey

    Item {
        id: clickable
        objectName: "homeTitleButton_" + rowTitle.rootKey
        x: 20
        width: titleRow.width
        height: titleRow.height
        activeFocusOnTab: true
        Keys.onReturnPressed: rowTitle.open()
        Gamepad.onActivated: rowTitle.open()

        FocusHighlight {}

        Row {
            id: titleRow
            spacing: 2
            Text {
                objectName: "homeTitleText"
                text: rowTitle.text
                color: ColorManager.textColor.value
                font.pixelSize: 20
                font.bold: true
            }
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "arrow_forward"
                size: 20
                color: ColorManager.iconColor.value
            }
        }

        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }
        TapHandler {
            onTapped: rowTitle.open()
        }
    }
}
