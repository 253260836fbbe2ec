import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Window
import Vestrel

// The music-folder manager, as dialog content (edits apply on Confirm) or on the
// first-launch screen (`firstLaunch`: every edit applies at once, no Confirm). Local
// folders come from the desktop's folder dialog, WebDAV folders from the directory picker.
// In a window under 800 logical pixels wide the dialog is one scrolling column.
Item {
    id: root
    objectName: "manageMusicFolders"

    property DialogRequest dialog
    property bool firstLaunch: false
    readonly property alias folders: folders
    readonly property bool narrow: Window.width > 0 && Window.width < 800

    width: firstLaunch ? 360 : narrow ? Math.max(300, Window.width / 2) : 600
    height: firstLaunch ? (form.item ? (form.item as Item).implicitHeight : 0) : narrow ? Window.height * 0.7 : 320

    ManageMusicFoldersController {
        id: folders
        firstLaunch: root.firstLaunch
        onCloseRequested: if (root.dialog) root.dialog.close(true)
    }

    // The folder dialog is made when first asked for, inside the window this form is
    // shown in: a dialog made before its form has a window has nowhere to open.
    property FolderDialog folderDialog: null
    Component {
        id: folderDialogComponent
        FolderDialog {
            objectName: "folderDialog"
        }
    }
    // Whether the open folder dialog adds the subfolders too.
    property bool addsSubfolders: false
    Connections {
        target: root.folderDialog
        function onAccepted() {
            const folder = root.folderDialog.selectedFolder
            root.addsSubfolders ? folders.addFolders(folder) : folders.addFolder(folder)
        }
    }

    function addFolder(withSubfolders) {
        if (!folders.isLocal) {
            withSubfolders ? folders.addWebdavFolders() : folders.addWebdavFolder()
            return
        }
        if (!root.folderDialog)
            root.folderDialog = folderDialogComponent.createObject(root, { parentWindow: root.Window.window })
        else
            root.folderDialog.parentWindow = root.Window.window
        root.addsSubfolders = withSubfolders
        root.folderDialog.open()
    }

    component OptionRow: ItemDelegate {
        id: option
        property string label
        property Item trailing: null
        // A leading icon; on the first-launch screen such a row is drawn as a button.
        property string iconName: ""
        readonly property bool asButton: root.firstLaunch && iconName !== ""
        width: parent ? parent.width : 0
        height: Math.max(44, contentItem.implicitHeight + 12)
        leftPadding: asButton ? 14 : 8
        rightPadding: 8
        contentItem: Item {
            implicitHeight: optionText.implicitHeight
            MaterialIcon {
                id: optionIcon
                anchors.verticalCenter: parent.verticalCenter
                visible: option.iconName !== ""
                name: option.iconName
                size: 22
                color: DialogColors.textColor
            }
            Text {
                id: optionText
                anchors.left: optionIcon.visible ? optionIcon.right : parent.left
                anchors.leftMargin: optionIcon.visible ? 12 : 0
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: option.label
                color: DialogColors.textColor
                font.pixelSize: 15
                font.bold: option.asButton
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                rightPadding: option.trailing ? option.trailing.width + 8 : 0
            }
        }
        background: Rectangle {
            radius: option.asButton ? 10 : 6
            color: option.hovered || option.visualFocus
                   ? Qt.rgba(DialogColors.textColor.r, DialogColors.textColor.g, DialogColors.textColor.b, option.asButton ? 0.14 : 0.08)
                   : option.asButton ? Qt.rgba(DialogColors.textColor.r, DialogColors.textColor.g, DialogColors.textColor.b, 0.06)
                                     : "transparent"
        }
    }

    component Options: Column {
        spacing: root.firstLaunch ? 8 : 0
        OptionRow {
            id: scanRow
            objectName: "scanSubfolders"
            label: L10n.text.scanSubfolders
            trailing: scanSwitch
            onClicked: folders.recursiveScan = !folders.recursiveScan
            Switch {
                id: scanSwitch
                objectName: "scanSubfoldersSwitch"
                width: 70
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                checked: folders.recursiveScan
                onToggled: folders.recursiveScan = checked
                // Drawn as every switch of the program: the themed track, a white knob.
                indicator: Rectangle {
                    objectName: "scanSubfoldersTrack"
                    implicitWidth: 45
                    implicitHeight: 20
                    x: scanSwitch.width - width - scanSwitch.rightPadding
                    y: (scanSwitch.height - height) / 2
                    radius: 10
                    color: scanSwitch.checked ? ColorManager.switchColor.value : ColorManager.switchOffColor.value
                    Behavior on color { ColorAnimation { duration: 200 } }

                    Rectangle {
                        objectName: "scanSubfoldersKnob"
                        width: 15
                        height: 15
                        radius: 7.5
                        color: "white"
                        anchors.verticalCenter: parent.verticalCenter
                        x: scanSwitch.checked ? parent.width - width - 4 : 4
                        Behavior on x { NumberAnimation { duration: 200 } }
                    }
                }
            }
        }
        OptionRow {
            objectName: "addFolder"
            label: L10n.text.addFolder
            iconName: "create_new_folder"
            onClicked: root.addFolder(false)
        }
        OptionRow {
            objectName: "addFolderAndAllSubfolders"
            label: L10n.text.addFolderAndAllSubfolders
            iconName: "library_add"
            onClicked: root.addFolder(true)
        }
    }

    component Divider: Rectangle {
        color: Qt.rgba(DialogColors.textColor.r, DialogColors.textColor.g, DialogColors.textColor.b, 0.15)
    }

    component FolderRow: Item {
        id: row
        required property string modelData
        required property int index
        width: parent ? parent.width : 0
        height: 40
        Text {
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.right: deleteButton.left
            anchors.verticalCenter: parent.verticalCenter
            text: row.modelData
            color: DialogColors.textColor
            font.pixelSize: 14
            elide: Text.ElideMiddle
        }
        IconButton {
            id: deleteButton
            objectName: "deleteFolder"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            iconName: "delete"
            iconSize: 20
            onClicked: folders.removeAt(row.index)
        }
    }

    component ConfirmButton: RaisedButton {
        objectName: "confirmFoldersButton"
        text: L10n.text.confirm
        onClicked: folders.confirm()
    }

    Loader {
        id: form
        anchors.fill: parent
        sourceComponent: root.firstLaunch ? firstLaunchForm : root.narrow ? narrowForm : wideForm
    }

    // The first-launch screen: the options, then the folders below a divider.
    Component {
        id: firstLaunchForm
        Column {
            Options { width: parent.width }
            Column {
                width: parent.width
                visible: folders.currentFolderIdList.length > 0
                Item { width: 1; height: 10 }
                Divider { width: parent.width; height: 1 }
                Item { width: 1; height: 10 }
                Repeater {
                    model: folders.currentFolderIdList
                    delegate: FolderRow {}
                }
            }
        }
    }

    // The dialog in a wide window: options and Confirm on the left, the folders on the right.
    Component {
        id: wideForm
        Item {
            Item {
                anchors.fill: parent
                anchors.margins: 10
                Column {
                    id: wideOptions
                    width: 230
                    anchors.verticalCenter: parent.verticalCenter
                    Options { width: parent.width }
                    Item {
                        width: parent.width
                        height: 52
                        ConfirmButton { anchors.centerIn: parent }
                    }
                }
                Divider {
                    id: wideDivider
                    x: wideOptions.width + 10
                    width: 1
                    height: parent.height
                }
                ListView {
                    objectName: "folderList"
                    anchors.left: wideDivider.right
                    anchors.leftMargin: 10
                    anchors.right: parent.right
                    height: parent.height
                    clip: true
                    model: folders.currentFolderIdList
                    delegate: FolderRow {}
                    ScrollBar.vertical: ScrollBar {}
                }
            }
        }
    }

    // The dialog in a narrow window: one scrolling column, Confirm at the bottom right.
    Component {
        id: narrowForm
        Item {
            Item {
                anchors.fill: parent
                anchors.margins: 20
                Flickable {
                    anchors.top: parent.top
                    anchors.bottom: narrowConfirm.top
                    anchors.bottomMargin: 10
                    width: parent.width
                    clip: true
                    contentHeight: narrowColumn.implicitHeight
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    Column {
                        id: narrowColumn
                        width: parent.width
                        Options { width: parent.width }
                        Item { width: 1; height: 10 }
                        Divider { width: parent.width; height: 1 }
                        Item { width: 1; height: 10 }
                        Repeater {
                            model: folders.currentFolderIdList
                            delegate: FolderRow {}
                        }
                    }
                }
                ConfirmButton {
                    id: narrowConfirm
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                }
            }
        }
    }
}
