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
            Repeater {
                model: [
                    {"titleKey": "mainPageTheme", "main": true},
                    {"titleKey": "lyricsPageTheme", "main": false}
                ]
                Column {
                    id: themeGroup
                    required property var modelData
                    width: column.width
                    Text {
                        height: 40
                        verticalAlignment: Text.AlignVCenter
                        text: L10n.text[themeGroup.modelData.titleKey]
                        color: DialogColors.textColor
                        font.pixelSize: 18
                        font.bold: true
                    }
                    Repeater {
                        model: root.themes
                        SettingsCheckRow {
                            required property var modelData
                            readonly property bool main: themeGroup.modelData.main
                            objectName: (main ? "mainTheme_" : "lyricsTheme_") + modelData.key
                            label: L10n.text[modelData.key]
                            ticked: root.controller && (main ? root.controller.mainPageTheme
                                                              : root.controller.lyricsPageTheme) === modelData.value
                            onClicked: main ? root.controller.setMainPageTheme(modelData.value)
                                            : root.controller.setLyricsPageTheme(modelData.value)
                        }
                    }
                }
            }
        }
    }
}
