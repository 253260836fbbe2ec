import QtQuick
import Vestrel

// One row of the sidebar: 40 high inside a 10 inset, icon, label (15, cut with an
// ellipsis) and an optional trailing control; highlighted while its key is the current
// root's. A tap runs `tapped`; a right click `secondaryTapped`.
Item {
    id: row

    property string key
    property string text
    // A Material icon name; or put an item into `icon`.
    property string iconName
    property alias icon: iconHolder.data
    property alias trailing: trailingHolder.data

    signal tapped()
    signal secondaryTapped()

    readonly property bool highlighted: key !== "" && LayersManager.sidebarHighlightLabel.value === key

    width: parent ? parent.width : 220
    height: 40
    activeFocusOnTab: true

    Keys.onReturnPressed: tapped()
    Keys.onSpacePressed: (event) => { if (!event.isAutoRepeat) tapped() }
    Gamepad.onActivated: tapped()

    Rectangle {
        objectName: "sidebarRowBackground"
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        radius: 10
        color: row.highlighted ? ColorManager.selectedItemColor.value
                               : (hover.hovered ? Qt.rgba(ColorManager.selectedItemColor.value.r,
                                                          ColorManager.selectedItemColor.value.g,
                                                          ColorManager.selectedItemColor.value.b, 0.45)
                                                : "transparent")
        border.width: row.activeFocus ? 2 : 0
        border.color: ColorManager.iconColor.value
        Behavior on color { ColorAnimation { duration: 200 } }

        Item {
            id: iconHolder
            x: 20
            width: 30
            height: 30
            anchors.verticalCenter: parent.verticalCenter

            MaterialIcon {
                visible: row.iconName !== ""
                anchors.centerIn: parent
                name: row.iconName
                size: 24
                color: ColorManager.iconColor.value
            }
        }

        Text {
            objectName: "sidebarLabel"
            anchors.left: iconHolder.right
            anchors.leftMargin: 10
            anchors.right: trailingHolder.left
            anchors.rightMargin: trailingHolder.width > 0 ? 5 : 10
            anchors.verticalCenter: parent.verticalCenter
            text: row.text
            color: row.highlighted ? ColorManager.highlightTextColor.value : ColorManager.textColor.value
            font.pixelSize: 15
            elide: Text.ElideRight
        }

        Item {
            id: trailingHolder
            anchors.right: parent.right
            anchors.rightMargin: childrenRect.width > 0 ? 5 : 0
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: childrenRect.height
        }
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }

    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: row.tapped()
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: row.secondaryTapped()
    }
}
