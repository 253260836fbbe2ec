import QtQuick
import Vestrel

// The phone form's font actions (a bottom sheet): a "Settings" header, a divider and Restore Default, Add
// Font and Delete Font. It stays open while an action runs.
Item {
    id: root
    objectName: "fontActionsDialog"

    property DialogRequest dialog
    property FontPickerPage page
    // Set by the sheet layer.
    property bool inSheet: true

    implicitWidth: 300
    implicitHeight: column.implicitHeight + 20

    Column {
        id: column
        x: 10
        y: 10
        width: root.width - 20
        Text {
            height: 40
            leftPadding: 6
            verticalAlignment: Text.AlignVCenter
            text: L10n.text.settings
            color: DialogColors.textColor
            font.pixelSize: 16
        }
        Rectangle { width: parent.width; height: 0.5; color: DialogColors.textColor; opacity: 0.4 }
        Repeater {
            model: [
                {"key": "restoreDefault", "run": () => root.page.fonts.restoreDefaultAction()},
                {"key": "addFont", "run": () => root.page.addFont()},
                {"key": "deleteFont", "run": () => root.page.deleteFont()}
            ]
            SettingsCheckRow {
                required property var modelData
                objectName: "fontAction_" + modelData.key
                label: L10n.text[modelData.key]
                bold: true
                onClicked: modelData.run()
            }
        }
    }
}
