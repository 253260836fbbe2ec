import QtQuick
import Vestrel

// A tappable, focusable wrapper that grows to 1.1 while it has keyboard or gamepad focus.
// Tapping it, or activating it while focused (Enter, Space, the gamepad's A), runs `tapped`.
// The scale follows the real focus, so it can never be left grown.
FocusScope {
    id: focusScaleBox

    default property alias content: holder.data
    property bool showFocusColor: false
    // Raised when focus arrives (the big-picture panels scroll the item into view).
    signal focusGained()
    signal tapped()

    readonly property bool focusedNotifier: activeFocus

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    activeFocusOnTab: true
    scale: activeFocus ? 1.1 : 1.0

    onActiveFocusChanged: if (activeFocus) focusGained()
    Keys.onSpacePressed: (event) => { if (!event.isAutoRepeat) tapped() }
    Keys.onReturnPressed: tapped()
    Keys.onEnterPressed: tapped()
    Gamepad.onActivated: tapped()

    Item {
        id: holder
        anchors.fill: parent
    }

    Rectangle {
        anchors.fill: parent
        visible: focusScaleBox.showFocusColor && focusScaleBox.activeFocus
        color: Qt.rgba(0.5, 0.5, 0.5, 0.2)
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: focusScaleBox.tapped()
    }
}
