import QtQuick
import Vestrel

// Over every big-picture detail page: the back button at the top left, which takes the
// focus when the page first shows, and the now-playing bar centred across the top.
Item {
    id: chrome

    property real topGap: 20
    property Component playBar: null
    property real pillRadius: 30
    readonly property alias backButton: back
    signal backRequested()

    BigGlassPill {
        x: 20
        y: chrome.topGap
        width: back.width + 8
        height: back.height + 8
        radius: chrome.pillRadius
        BigIconButton {
            id: back
            objectName: "bigBackButton"
            anchors.centerIn: parent
            iconName: "arrow_back"
            onClicked: chrome.backRequested()
        }
    }

    Loader {
        objectName: "bigPagePlayBarSlot"
        y: chrome.topGap
        width: Math.min(item ? (item as Item).implicitWidth : 0, chrome.width * 3 / 5)
        x: (chrome.width - width) / 2
        sourceComponent: chrome.playBar
    }

    Component.onCompleted: back.forceActiveFocus()
}
