import QtQuick
import Vestrel

// The big-picture strip's Settings panel: the settings list between the bars. Until the
// settings list exists it shows the panel's title and takes no focus.
FocusScope {
    id: panel

    property real topOffset: 0
    property Component settingsPage: null
    readonly property bool canFocus: settingsLoader.item !== null

    Loader {
        id: settingsLoader
        objectName: "bigSettingsSlot"
        anchors.fill: parent
        anchors.topMargin: panel.topOffset + 75
        anchors.bottomMargin: 75
        focus: true
        sourceComponent: panel.settingsPage
    }
    Text {
        objectName: "bigSettingsTitle"
        visible: !settingsLoader.item
        anchors.centerIn: parent
        text: L10n.text.settings
        color: ColorManager.textColor.value
        font.pixelSize: 24
        font.bold: true
    }
}
