import QtQuick
import Vestrel

// A compact row of a collection page's settings sheet: an optional icon, a bold label and
// the labelled switch at the right.
Item {
    id: row

    property string iconName: ""
    property string text: ""
    property alias valueNotifier: toggle.valueNotifier
    property alias trueText: toggle.trueText
    property alias falseText: toggle.falseText
    signal changed()

    height: 48

    MaterialIcon {
        id: icon
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        visible: row.iconName !== ""
        name: row.iconName
        size: 22
        color: ColorManager.iconColor.value
    }
    Text {
        anchors.left: icon.right
        anchors.leftMargin: 16
        anchors.right: toggle.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        visible: row.text !== ""
        text: row.text
        elide: Text.ElideRight
        font.pixelSize: 15
        font.bold: true
        color: ColorManager.textColor.value
    }
    ToggleSwitch {
        id: toggle
        objectName: row.objectName + "Switch"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        onChanged: row.changed()
    }
}
