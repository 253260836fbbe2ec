import QtQuick
import Vestrel

// Follow System, English or 中文, the chosen one ticked; the dialog stays open and its
// texts change language at once.
Item {
    id: root
    objectName: "languageDialog"

    property DialogRequest dialog
    property SettingsListController controller

    implicitWidth: 300
    implicitHeight: 180

    Column {
        anchors.fill: parent
        anchors.margins: 15
        Repeater {
            model: [{"code": "", "label": ""}, {"code": "en", "label": "English"}, {"code": "zh", "label": "中文"}]
            SettingsCheckRow {
                required property var modelData
                objectName: "language_" + (modelData.code === "" ? "system" : modelData.code)
                label: modelData.code === "" ? L10n.text.followSystem : modelData.label
                ticked: root.controller && root.controller.language === modelData.code
                onClicked: root.controller.setLanguage(modelData.code)
            }
        }
    }
}
