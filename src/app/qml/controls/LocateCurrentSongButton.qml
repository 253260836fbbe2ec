import QtQuick
import Vestrel

// The phone song list's button that scrolls to the playing song: shown only while
// `visible` is allowed and `currentIndex` (the playing song's first place in the list as
// shown, -1 when absent) is known. Pressing it scrolls `flickable` to
// index x 60 + `offset`, clamped to the list, over 300 ms.
Item {
    id: location

    property Flickable flickable
    property bool allowed: true
    property int currentIndex: -1
    property real offset: 0
    readonly property bool shown: allowed && currentIndex >= 0 && flickable !== null

    implicitWidth: shown ? button.implicitWidth : 0
    implicitHeight: shown ? button.implicitHeight : 0

    FloatingIconButton {
        id: button
        objectName: "locateButton"
        visible: location.shown
        iconName: "my_location"
        onClicked: {
            const f = location.flickable
            const max = Math.max(f.originY, f.contentHeight - f.height + f.originY)
            scroll.to = Math.min(Math.max(location.currentIndex * 60 + location.offset, f.originY), max)
            scroll.restart()
        }
    }

    NumberAnimation {
        id: scroll
        target: location.flickable
        property: "contentY"
        duration: 300
        easing.type: Easing.Linear
    }
}
