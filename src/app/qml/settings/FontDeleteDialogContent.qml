import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// The imported families, one row each; a tap asks for confirmation and deletes that
// family. The dialog closes when none is left.
Item {
    id: root
    objectName: "fontDeleteDialog"

    property DialogRequest dialog
    property FontPickerController controller

    implicitWidth: 300
    implicitHeight: 350

    // Here rather than in a row: the row goes away with the family before the answer.
    function remove(family) {
        controller.deleteFontAction(family).then(noneLeft => {
            if (noneLeft && root.dialog)
                root.dialog.close(true)
        })
    }

    ListView {
        anchors.fill: parent
        anchors.margins: 15
        clip: true
        model: root.controller ? root.controller.importedNames : []
        delegate: ItemDelegate {
            id: row
            required property string modelData
            objectName: "deleteFont_" + modelData
            width: ListView.view.width
            height: 44
            activeFocusOnTab: true
            background: Rectangle {
                radius: 8
                color: row.down || row.hovered || row.visualFocus ? Qt.rgba(0.5, 0.5, 0.5, 0.18) : "transparent"
            }
            contentItem: Text {
                text: row.modelData
                color: DialogColors.textColor
                font.pixelSize: 15
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
            onClicked: (ListView.view.parent as FontDeleteDialogContent).remove(row.modelData)
        }
    }
}
