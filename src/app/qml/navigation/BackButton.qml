import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// The leading button of a narrow page's app bar: with a root key in `label`, a back arrow
// that closes that root's detail page; otherwise the menu button that opens the drawer of
// the phone-style frame (from the end edge when the drawer is set to that side).
ToolButton {
    id: leading

    property string label: ""
    readonly property bool isBack: label !== ""

    objectName: isBack ? "appBarBack" : "appBarMenu"
    implicitWidth: 48
    implicitHeight: 48

    background: Rectangle {
        radius: width / 2
        color: ColorManager.iconColor.value
        opacity: leading.down ? 0.16 : (leading.hovered ? 0.08 : 0)
    }

    contentItem: Item {
        // A back arrow: a shaft and two strokes.
        Item {
            anchors.centerIn: parent
            width: 18
            height: 14
            visible: leading.isBack

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 2
                color: ColorManager.iconColor.value
            }
            Rectangle {
                x: -1
                y: parent.height / 2 - 1
                width: 10
                height: 2
                rotation: -45
                transformOrigin: Item.Left
                color: ColorManager.iconColor.value
            }
            Rectangle {
                x: -1
                y: parent.height / 2 - 1
                width: 10
                height: 2
                rotation: 45
                transformOrigin: Item.Left
                color: ColorManager.iconColor.value
            }
        }

        // The menu: three bars.
        Column {
            anchors.centerIn: parent
            spacing: 4
            visible: !leading.isBack

            Repeater {
                model: 3
                Rectangle {
                    width: 18
                    height: 2
                    color: ColorManager.iconColor.value
                }
            }
        }
    }

    onClicked: {
        if (isBack)
            LayersManager.closeDetail(label)
        else
            PageRoutes.openDrawer()
    }
}
