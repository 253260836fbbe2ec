import QtQuick
import Vestrel

// The confirmation: a title, the fixed question, Cancel (false) and Confirm (true).
Item {
    id: root
    objectName: "confirmDialog"

    property DialogRequest dialog
    property string title
    // The keyboard and gamepad focus start on Cancel (the big-picture form).
    property bool cancelFocused: false

    implicitWidth: 300
    implicitHeight: column.implicitHeight + 40

    Column {
        id: column
        x: 20
        y: 20
        width: root.width - 40

        Text {
            objectName: "dialogTitle"
            width: parent.width
            text: root.title
            color: DialogColors.textColor
            font.pixelSize: 20
            font.weight: Font.Bold
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 15 }
        Text {
            width: parent.width
            text: L10n.text.areYouSureYouWantToContinue
            color: DialogColors.textColor
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 20 }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 20
            RaisedButton {
                objectName: "cancelButton"
                text: L10n.text.cancel
                focus: root.cancelFocused
                Component.onCompleted: if (root.cancelFocused) forceActiveFocus()
                onClicked: root.dialog.close(false)
            }
            RaisedButton {
                objectName: "confirmButton"
                text: L10n.text.confirm
                foregroundColor: DialogColors.warningColor
                onClicked: root.dialog.close(true)
            }
        }
    }
}
