import QtQuick
import QtQuick.Templates as T
import Vestrel

// The focus highlight of the control it is placed in. It shows while the control has the
// keyboard focus and that focus came from the keyboard, and, once any gamepad or keyboard
// intent has been handled, whatever gave the focus (the mouse included).
Rectangle {
    anchors.fill: parent
    radius: 4
    color: "#14000000"
    // Only a control tells whether its focus came from the keyboard.
    readonly property T.Control control: parent as T.Control
    visible: parent.activeFocus
             && ((control !== null && control.visualFocus) || Gamepad.alwaysHighlightFocus)
}
