import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import Vestrel

// The tag-editing dialog: the cover (a click picks a replacement picture with the
// desktop's file dialog), year, track and disc beside it, the text tags, the lyrics, and
// Cancel / Confirm. Confirm asks, writes and closes the dialog once the file was written
// or the write failed; refused input keeps the form open.
FocusScope {
    id: root
    objectName: "editMetadata"

    property DialogRequest dialog
    property var song

    readonly property size bodySize: editor.dialogSize(Window.width, Window.height)
    readonly property color textColor: DialogColors.textColor

    implicitWidth: bodySize.width
    implicitHeight: bodySize.height

    // A field's value when the dialog opened (empty when the song has none).
    function startText(name: string): string { return editor.startFields[name] ?? "" }

    EditMetadataController {
        id: editor
        song: root.song
        onCloseRequested: if (root.dialog) root.dialog.close(true)
    }

    FileDialog {
        id: pictureDialog
        title: L10n.text.replacePicture
        fileMode: FileDialog.OpenFile
        onAccepted: editor.choosePicture(selectedFile)
    }

    component Divider: Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: Qt.rgba(DialogColors.textColor.r, DialogColors.textColor.g, DialogColors.textColor.b, 0.15)
    }
    // One field of the form, named after its controller field.
    component Field: LabelledTextField {
        id: tagField
        property string name
        property EditMetadataController controller
        objectName: "field:" + name
        width: parent ? parent.width : 0
        dense: true
        labelText: L10n.text[name]
        text: tagField.controller ? tagField.controller.startFields[tagField.name] ?? "" : ""
        field.onTextChanged: if (tagField.controller) tagField.controller.setField(tagField.name, tagField.field.text)
    }

    Text {
        id: title
        objectName: "dialogTitle"
        x: 20
        y: 16
        width: root.width - 40
        text: L10n.text.editMetadata
        color: root.textColor
        font.pixelSize: 20
        font.bold: true
    }
    Divider {
        id: titleDivider
        x: 20
        width: root.width - 40
        anchors.top: title.bottom
        anchors.topMargin: 10
    }

    Flickable {
        id: list
        objectName: "editMetadataList"
        x: 20
        width: root.width - 40
        anchors.top: titleDivider.bottom
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        contentHeight: form.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: form
            width: list.width
            spacing: 10
            topPadding: 12
            bottomPadding: 8

            Row {
                width: parent.width
                spacing: 14
                CoverArt {
                    id: cover
                    objectName: "coverPicker"
                    size: editor.coverSize(Window.width, Window.height)
                    radius: 10
                    picture: editor.picturePath === "" ? editor.picture : undefined
                    path: editor.picturePath
                    anchors.verticalCenter: parent.verticalCenter

                    MouseArea {
                        id: coverArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: pictureDialog.open()
                    }
                    ToolTip.visible: coverArea.containsMouse
                    ToolTip.delay: 500
                    ToolTip.text: L10n.text.replacePicture
                }
                Column {
                    width: parent.width - cover.width - parent.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    Field { controller: editor; name: "year"; numberKeyboard: true }
                    Field { controller: editor; name: "track"; numberKeyboard: true }
                    Field { controller: editor; name: "disc"; numberKeyboard: true }
                }
            }

            Field { controller: editor; name: "title" }
            Field { controller: editor; name: "artist" }
            Field { controller: editor; name: "album" }
            Field { controller: editor; name: "albumArtist" }
            Field { controller: editor; name: "genre" }

            Column {
                width: parent.width
                spacing: 4
                Text {
                    text: L10n.text.lyrics + ":"
                    color: root.textColor
                    font.pixelSize: 12
                    font.bold: true
                }
                ScrollView {
                    width: parent.width
                    height: 140
                    TextArea {
                        id: lyricsArea
                        objectName: "field:lyrics"
                        text: root.startText("lyrics")
                        onTextChanged: editor.setField("lyrics", text)
                        color: root.textColor
                        selectionColor: Qt.rgba(root.textColor.r, root.textColor.g, root.textColor.b, 0.3)
                        selectedTextColor: root.textColor
                        font.pixelSize: 12
                        wrapMode: TextEdit.Wrap
                        padding: 8
                        background: Rectangle {
                            color: "transparent"
                            radius: 4
                            border.width: lyricsArea.activeFocus ? 1.5 : 1
                            border.color: root.textColor
                        }
                    }
                }
            }

            Item { width: 1; height: 4 }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 20
                RaisedButton {
                    objectName: "cancelButton"
                    text: L10n.text.cancel
                    onClicked: root.dialog.close(false)
                }
                RaisedButton {
                    objectName: "confirmButton"
                    text: L10n.text.confirm
                    enabled: !editor.busy
                    foregroundColor: DialogColors.warningColor
                    onClicked: editor.confirm()
                }
            }
        }
    }
}
