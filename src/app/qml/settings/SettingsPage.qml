import QtQuick
import QtQuick.Window
import Vestrel

// The settings root page. On the desktop: the title bar above the settings list. In a
// narrow window the frame's page scaffold carries the title and this is the list alone,
// with 30-pixel icons.
Item {
    id: page
    objectName: "settingsPage"

    property Layer shownLayer
    readonly property bool phone: PageRoutes.isTooNarrow(Window.width)
    readonly property ValueNotifier visibleFlag: LayersManager.visibleNotifier("settings")
    readonly property alias list: list

    TitleBar {
        id: titleBar
        objectName: "titleBar"
        visible: !page.phone
        width: parent.width
        isMainPage: true
    }

    SettingsList {
        id: list
        anchors.top: page.phone ? parent.top : titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        phone: page.phone
        iconSize: page.phone ? 30 : 24
        pageShown: page.visibleFlag ? page.visibleFlag.value !== false : true
    }
}
