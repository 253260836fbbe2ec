import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Vestrel

// The scrolling column of settings tiles, shared by the settings page and the big-picture
// settings panel. Its rules live in SettingsListController; here it lays the tiles out and
// opens the dialogs.
Flickable {
    id: list
    objectName: "settingsList"

    // The leading icons' size; the phone page passes 30.
    property real iconSize: 24
    property bool phone: false
    property bool bigPicture: false
    // Whether the settings page is shown (a detail page may cover it).
    property bool pageShown: true
    readonly property alias controller: controller
    readonly property alias updateChecker: updateChecker
    readonly property real tileInset: phone ? 0 : (bigPicture ? 50 : 30)

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight
    boundsBehavior: Flickable.DragOverBounds
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

    SettingsListController {
        id: controller
        bigPicture: list.bigPicture
        pageShown: list.pageShown
        onDialogRequested: (dialog) => Dialogs.showAnimationDialog(list.dialogComponent(dialog), list.dialogProperties(dialog))
        onUpdateCheckRequested: updateChecker.check()
    }

    function dialogComponent(dialog) {
        switch (dialog) {
        case SettingsListController.Dialog.source: return sourceDialog
        case SettingsListController.Dialog.servers: return serversDialog
        case SettingsListController.Dialog.musicFolders: return foldersDialog
        case SettingsListController.Dialog.theme: return themeDialog
        case SettingsListController.Dialog.language: return languageDialog
        case SettingsListController.Dialog.equalizer: return equalizerDialog
        case SettingsListController.Dialog.log: return logDialog
        }
        return null
    }

    // What the dialog's content is given as it is made.
    function dialogProperties(dialog) {
        switch (dialog) {
        case SettingsListController.Dialog.source:
        case SettingsListController.Dialog.servers:
        case SettingsListController.Dialog.theme:
        case SettingsListController.Dialog.language:
            return {"controller": controller}
        case SettingsListController.Dialog.log:
            return {"text": controller.logText(), "phone": list.phone}
        }
        return {}
    }

    UpdateChecker {
        id: updateChecker
        pageShown: list.pageShown
        onNewerRelease: (tagName, body) => Dialogs.showAnimationDialog(updateDialog, {"tagName": tagName, "body": body, "checker": updateChecker})
    }

    Component { id: updateDialog; UpdateDialogContent {} }
    Component { id: sourceDialog; SourceDialogContent {} }
    Component { id: serversDialog; ServersDialogContent {} }
    Component { id: themeDialog; ThemeDialogContent {} }
    Component { id: languageDialog; LanguageDialogContent {} }
    Component { id: logDialog; LogDialogContent {} }
    Component { id: equalizerDialog; EqualizerPanel {} }
    Component {
        id: foldersDialog
        ManageMusicFolders {}
    }

    Column {
        id: column
        width: list.width

        Item { width: 1; height: 10; visible: list.bigPicture }

        Item {
            objectName: "settingsHeader"
            visible: !list.phone && !list.bigPicture
            width: parent.width
            height: 80
            activeFocusOnTab: visible
            MaterialIcon {
                id: headerIcon
                x: 20
                anchors.verticalCenter: parent.verticalCenter
                name: "settings"
                size: 50
                color: ColorManager.iconColor.value
            }
            Column {
                anchors.left: headerIcon.right
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    objectName: "settingsHeaderTitle"
                    text: L10n.text.settings
                    color: ColorManager.textColor.value
                    font.pixelSize: 20
                    font.bold: true
                }
                Text {
                    objectName: "settingsHeaderCount"
                    text: L10n.count.settingCount(controller.tileCount)
                    color: ColorManager.textColor.value
                    font.pixelSize: 12
                }
            }
        }
        Divider {
            visible: !list.phone && !list.bigPicture
            width: parent.width
            height: 0.5
            thickness: 0.5
            indent: 20
            endIndent: 20
        }
        Item { width: 1; height: 10; visible: !list.phone && !list.bigPicture }

        Repeater {
            model: controller.tiles
            SettingsTile {
                id: tile
                required property var modelData
                key: modelData.key
                iconName: modelData.icon
                title: L10n.text[modelData.key]
                iconSize: modelData.control === "close" ? 24 : list.iconSize
                leadingWidth: list.iconSize
                // Close Action lines up with the other rows in every form.
                sideInset: list.tileInset
                trailing: modelData.control === "switch" ? switchTrailing
                        : modelData.control === "close" ? closeTrailing
                        : modelData.control === "cache" ? cacheTrailing : null
                onClicked: controller.activate(modelData.key)
                Component {
                    id: closeTrailing
                    Row {
                        width: 150
                        layoutDirection: Qt.RightToLeft
                        ToggleSwitch {
                            objectName: "switch_closeAction"
                            valueNotifier: controller.switchValue(tile.modelData.key)
                            trueText: L10n.text.exit
                            falseText: L10n.text.hide
                            onChanged: controller.switchChanged("closeAction")
                        }
                    }
                }
                Component {
                    id: cacheTrailing
                    Text {
                        objectName: "cacheSize"
                        text: controller.cacheSizeText
                        color: ColorManager.textColor.value
                        font.pixelSize: 14
                    }
                }
                Component {
                    id: switchTrailing
                    Item {
                        width: 50
                        height: 24
                        ToggleSwitch {
                            objectName: "switch_" + tile.modelData.key
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            valueNotifier: controller.switchValue(tile.modelData.key)
                            onChanged: controller.switchChanged(tile.modelData.key)
                        }
                    }
                }
            }
        }

        Item { width: 1; height: list.phone ? 100 : (list.bigPicture ? 75 : 20) }
    }
}
