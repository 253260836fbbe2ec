import QtQuick
import Vestrel

// A one-line text input under a title; Confirm closes with the text as typed.
Item {
    id: root
    objectName: "inputTextDialog"

    property DialogRequest dialog
    property string title

    implicitWidth: 300
    implicitHeight: column.implicitHeight + 40

    Column {
        id: column
        x: 30
        y: 20
        width: root.width - 60

        Text {
            objectName: "dialogTitle"
            width: parent.width
            text: root.title
            color: DialogColors.textColor
            font.pixelSize: 25
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 20 }
        LabelledTextField {
            id: input
            width: parent.width
            autofocus: true
            onAccepted: root.dialog.close(input.text)
        }
        Item { width: 1; height: 30 }
        RaisedButton {
            objectName: "confirmButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: L10n.text.confirm
            onClicked: root.dialog.close(input.text)
        }
    }
}
