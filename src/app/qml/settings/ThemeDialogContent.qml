import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Vestrel

// The themes of the main pages and of the lyrics page: three rows each, the current one
// ticked (a custom theme ticks none). A change is saved and applied at once.
Item {
    id: root
    objectName: "themeDialog"

    property DialogRequest dialog
    property SettingsListController controller
    readonly property var themes: [
        {"value": Theme.ThemeType.vivid, "key": "vividMode"},
        {"value": Theme.ThemeType.light, "key": "lightMode"},
        {"value": Theme.ThemeType.dark, "key": "darkMode"}
    ]
    readonly property bool shortLandscape: Math.min(Screen.width, Screen.height) < 600 && Screen.width > Screen.height

    // The title and the three rows of the main pages' theme (`main`) or the lyrics page's.
    component ThemeGroup: Column {
        id: themeGroup
        property bool main
        property SettingsListController controller
        property var themes: []
        Text {
            height: 40
            verticalAlignment: Text.AlignVCenter
            text: L10n.text[themeGroup.main ? "mainPageTheme" : "lyricsPageTheme"]
            color: DialogColors.textColor
            font.pixelSize: 18
            font.bold: true
        }
        Repeater {
            // Each row carries its group and the controller it sets.
            model: themeGroup.themes.map(theme => Object.assign({"main": themeGroup.main, "controller": themeGroup.controller}, theme))
            SettingsCheckRow {
                required property var modelData
                readonly property bool main: modelData.main
                readonly property SettingsListController controller: modelData.controller
                objectName: (main ? "mainTheme_" : "lyricsTheme_") + modelData.key
                label: L10n.text[modelData.key]
                ticked: controller !== null && (main ? controller.mainPageTheme : controller.lyricsPageTheme) === modelData.value
                onClicked: main ? controller.setMainPageTheme(modelData.value) : controller.setLyricsPageTheme(modelData.value)
            }
        }
    }

    implicitWidth: 300
    implicitHeight: shortLandscape ? 350 : 370

    Flickable {
        anchors.fill: parent
        anchors.margins: 15
        clip: true
        contentHeight: column.implicitHeight
        Column {
            id: column
            width: parent.width
            ThemeGroup { main: true; controller: root.controller; themes: root.themes; width: column.width }
            ThemeGroup { main: false; controller: root.controller; themes: root.themes; width: column.width }
        }
    }
}
