import QtQuick
import Vestrel

// Switch Source: one row per source kind, the active one ticked. Choosing another kind
// asks for confirmation, switches and closes the dialog.
SettingsChoiceDialog {
    id: root
    objectName: "sourceDialog"

    property SettingsListController controller

    title: L10n.text.switchSource
    checkedKind: controller ? controller.sourceType : ""
    onChosen: kind => {
        if (kind === checkedKind)
            return
        controller.switchSourceAction(kind).then(switched => {
            if (switched && root.dialog)
                root.dialog.close(true)
        })
    }
}
