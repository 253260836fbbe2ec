import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// The WebDAV directory picker as dialog content: the current directory's name with a back
// button, its sub-directories (a tap opens one) and Confirm, which closes the dialog with
// the current path, also while a listing runs and also for "/".
Item {
    id: root
    objectName: "webdavDirPicker"

    property DialogRequest dialog
    readonly property alias picker: picker

    width: 300
    height: 350

    WebdavDirPickerController {
        id: picker
    }

    Item {
        anchors.fill: parent
        anchors.margins: 10

        Row {
            id: header
            width: parent.width
            height: 40
            spacing: 4

            IconButton {
                objectName: "backButton"
                anchors.verticalCenter: parent.verticalCenter
                iconName: "back"
                iconSize: 22
                onClicked: picker.goBack()
            }
            Text {
                objectName: "currentName"
                anchors.verticalCenter: parent.verticalCenter
                width: header.width - x
                text: picker.currentName
                color: DialogColors.textColor
                font.pixelSize: 18
                font.bold: true
                elide: Text.ElideMiddle
            }
        }

        Item {
            id: middle
            anchors.top: header.bottom
            anchors.topMargin: 10
            anchors.bottom: footer.top
            anchors.bottomMargin: 10
            width: parent.width

            LoadingSpinner {
                anchors.centerIn: parent
                visible: picker.loading
                color: DialogColors.textColor
            }

            ListView {
                objectName: "directoryList"
                anchors.fill: parent
                visible: !picker.loading
                clip: true
                model: picker.directories
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                delegate: ItemDelegate {
                    id: directoryRow
                    required property string modelData
                    objectName: "directory:" + modelData
                    width: ListView.view.width
                    height: 44
                    leftPadding: 6
                    contentItem: Row {
                        spacing: 10
                        PathIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "folder"
                            size: 22
                            color: DialogColors.textColor
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 32
                            text: picker.baseNameOf(directoryRow.modelData)
                            color: DialogColors.textColor
                            font.pixelSize: 15
                            elide: Text.ElideRight
                        }
                    }
                    background: Rectangle {
                        radius: 6
                        color: directoryRow.hovered || directoryRow.visualFocus
                               ? Qt.rgba(DialogColors.textColor.r, DialogColors.textColor.g, DialogColors.textColor.b, 0.08)
                               : "transparent"
                    }
                    onClicked: picker.open(modelData)
                }
            }
        }

        RaisedButton {
            id: footer
            objectName: "pickerConfirmButton"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 5
            text: L10n.text.confirm
            onClicked: if (root.dialog) root.dialog.close(picker.currentPath)
        }
    }
}
