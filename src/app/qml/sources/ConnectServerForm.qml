import QtQuick
import Vestrel

// The connection form of one server kind, as dialog content or on the first-launch screen
// (`firstLaunch`: no title and no Delete; a Connect card saves). What Save and Delete do is
// ConnectClientController's; the form closes its dialog when the controller asks.
Item {
    id: root
    objectName: "connectServerForm"

    property DialogRequest dialog
    // "webdav", "navidrome", "emby" or "feiniu".
    property string source: "webdav"
    property bool firstLaunch: false
    readonly property alias form: form

    width: 300
    height: column.implicitHeight + 30

    ConnectClientController {
        id: form
        source: root.source
        firstLaunch: root.firstLaunch
        onCloseRequested: if (root.dialog) root.dialog.close(true)
    }

    Column {
        id: column
        x: 20
        y: 15
        width: root.width - 40
        spacing: 12

        Text {
            objectName: "connectTitle"
            visible: !root.firstLaunch
            text: form.title
            color: DialogColors.textColor
            font.pixelSize: 18
            font.bold: true
        }
        LabelledTextField {
            id: url
            objectName: "urlField"
            width: parent.width
            labelText: form.urlLabel
            text: form.url
        }
        LabelledTextField {
            id: username
            objectName: "usernameField"
            width: parent.width
            labelText: L10n.text.username
            text: form.username
        }
        LabelledTextField {
            id: password
            objectName: "passwordField"
            width: parent.width
            labelText: L10n.text.password
            visibilityToggle: true
            text: form.password
        }
        Connections {
            target: url.field
            function onTextEdited() { form.url = url.text }
        }
        Connections {
            target: username.field
            function onTextEdited() { form.username = username.text }
        }
        Connections {
            target: password.field
            function onTextEdited() { form.password = password.text }
        }

        Item { width: 1; height: 4 }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 20
            visible: !root.firstLaunch
            RaisedButton {
                objectName: "deleteButton"
                text: L10n.text.deleteText
                onClicked: form.remove()
            }
            RaisedButton {
                objectName: "saveButton"
                text: L10n.text.save
                onClicked: form.save()
            }
        }
        RaisedButton {
            objectName: "connectButton"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.firstLaunch
            text: L10n.text.connect
            onClicked: form.save()
        }
    }
}
