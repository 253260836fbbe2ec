import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Vestrel

// The log of this launch as selectable text, at most 400 wide (300 on the phone form) and
// 75 % of the window high; no title, closed by a tap outside.
Item {
    id: root
    objectName: "logDialog"

    property DialogRequest dialog
    property string text
    property bool phone: false

    implicitWidth: phone ? 300 : 400
    implicitHeight: Math.min(logText.implicitHeight + 32 + 20 + 32, (Window.height > 0 ? Window.height : 600) * 0.75)

    Flickable {
        id: scroller
        anchors.fill: parent
        anchors.margins: 16
        anchors.bottomMargin: 36
        clip: true
        contentHeight: logText.implicitHeight
        ScrollBar.vertical: ScrollBar {}
        TextEdit {
            id: logText
            objectName: "logText"
            width: scroller.width
            text: root.text
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            color: DialogColors.textColor
            font.pixelSize: 13
        }
    }
}
