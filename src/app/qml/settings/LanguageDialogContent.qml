import QtQuick
import Vestrel

// Follow System, English or 中文, the chosen one ticked; the dialog stays open and its
// texts change language at once.
Item {
    id: root
    objectName: "languageDialog"

    property DialogRequest dialog
    property SettingsListController controller

    function isCurrent(code) { return root.controller !== null && root.controller.language === code }
    function choose(code) { root.controller.setLanguage(code) }

    // One language; "" follows the system's.
    component LanguageRow: SettingsCheckRow {
        property string code
        objectName: "language_" + (code === "" ? "system" : code)
    }

    implicitWidth: 300
    implicitHeight: 180

    Column {
        anchors.fill: parent
        anchors.margins: 15
        LanguageRow { code: ""; label: L10n.text.followSystem; ticked: root.isCurrent(code); onClicked: root.choose(code) }
        LanguageRow { code: "en"; label: "English"; ticked: root.isCurrent(code); onClicked: root.choose(code) }
        LanguageRow { code: "zh"; label: "中文"; ticked: root.isCurrent(code); onClicked: root.choose(code) }
    }
}
