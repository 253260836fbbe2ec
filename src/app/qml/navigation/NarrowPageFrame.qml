import QtQuick
import Vestrel

// The page frame of a root page in a narrow window: a transparent page with an app bar
// (no shadow) whose title is centred, whose leading button is the back arrow of the root
// named by `label` (the drawer's menu button when `label` is empty) and whose actions sit
// on the right; the body fills the rest.
Item {
    id: scaffold

    property Component body
    property alias actions: actionRow.children
    property string label: ""
    property string title: ""

    readonly property real appBarHeight: 56

    Item {
        id: appBar
        objectName: "appBar"
        width: parent.width
        height: scaffold.appBarHeight

        BackButton {
            id: leading
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            label: scaffold.label
        }

        Text {
            objectName: "appBarTitle"
            anchors.centerIn: parent
            // An open search field takes the room of the title.
            visible: scaffold.title !== "" && !actionRow.searching
            text: scaffold.title
            color: ColorManager.textColor.value
            font.pixelSize: 20
        }

        Row {
            id: actionRow
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter

            // The room an expanded search field fills: the bar less the leading button and
            // the other actions.
            readonly property real freeWidth: {
                let others = 0
                for (let i = 0; i < children.length; ++i) {
                    if (children[i].fillsActionRow !== true && children[i].visible)
                        others += children[i].width
                }
                return appBar.width - leading.x - leading.width - anchors.rightMargin - others
            }
            readonly property bool searching: {
                for (let i = 0; i < children.length; ++i) {
                    if (children[i].fillsActionRow === true && children[i].expanded)
                        return true
                }
                return false
            }
        }
    }

    Loader {
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        sourceComponent: scaffold.body
    }
}
