import QtQuick
import Vestrel

// The big-picture strip's Settings panel: the settings list, inset so that its first and
// last tiles scroll out from under the bars.
FocusScope {
    id: panel

    property real topOffset: 0

    // Entering the panel: back to the tile that had focus, else the first one.
    function ensureFocus() {
        const item = Window.activeFocusItem
        if (!item || item === panel || item === list) {
            const first = list.nextItemInFocusChain(true)
            if (first && first !== list)
                first.forceActiveFocus()
        }
    }

    SettingsList {
        id: list
        objectName: "bigSettingsList"
        anchors.fill: parent
        bigPicture: true
        topMargin: panel.topOffset + 75
        bottomMargin: 75
        focus: true
    }
}
