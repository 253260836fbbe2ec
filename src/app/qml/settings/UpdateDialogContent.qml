import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// A newer release: its tag and notes (plain text) above Cancel and Go to Download; the
// download button opens the release page and leaves the dialog open.
Item {
    id: root
    objectName: "updateDialog"

    property DialogRequest dialog
    property UpdateChecker checker
    property string tagName
    property string body

    implicitWidth: 400
    implicitHeight: 400

    Flickable {
        id: notes
        x: 20 + 30
        y: 20
        width: root.width - 40 - 60
        height: root.height - 40 - 20 - buttons.height
        clip: true
        contentHeight: notesColumn.implicitHeight
        Column {
            id: notesColumn
            width: notes.width
            spacing: 10
            Text {
                objectName: "updateTag"
                width: parent.width
                text: root.tagName
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                color: DialogColors.textColor
                font.pixelSize: 20
                font.bold: true
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "updateNotes"
                width: parent.width
                text: root.body
                textFormat: Text.PlainText
                color: DialogColors.textColor
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }
        }
    }

    Row {
        id: buttons
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        spacing: 20
        RaisedButton {
            objectName: "cancelButton"
            text: L10n.text.cancel
            backgroundColor: ColorManager.buttonColor.value
            onClicked: root.dialog.close(false)
        }
        RaisedButton {
            objectName: "downloadButton"
            text: L10n.text.goToDownload
            backgroundColor: ColorManager.buttonColor.value
            onClicked: if (root.checker) root.checker.openDownloadPage()
        }
    }
}
