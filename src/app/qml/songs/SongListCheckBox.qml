import QtQuick
import Vestrel

// A round check box: filled with the icon colour when ticked, ringed at half alpha otherwise.
Rectangle {
    id: box

    property bool checked: false
    signal toggled()

    width: 22
    height: 22
    radius: 11
    color: checked ? ColorManager.iconColor.value : "transparent"
    border.width: checked ? 0 : 2
    border.color: Qt.rgba(ColorManager.iconColor.value.r, ColorManager.iconColor.value.g,
                          ColorManager.iconColor.value.b, 0.5)

    MaterialIcon {
        anchors.centerIn: parent
        visible: box.checked
        name: "check"
        size: 16
        color: ColorManager.pageBackgroundColor.value
    }
    MouseArea {
        anchors.fill: parent
        anchors.margins: -8
        onClicked: box.toggled()
    }
}
