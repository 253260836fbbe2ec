import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Vestrel

// A modal bottom sheet of the phone song page: a dimmed window with `BottomSheet` at the bottom;
// a tap above it closes it.
Popup {
    id: popup

    default property alias content: sheet.content
    property alias sheetHeight: sheet.sheetHeight

    parent: T.Overlay.overlay
    x: 0
    y: parent ? parent.height - height : 0
    width: parent ? Math.min(parent.width, 640) : 0
    height: sheet.height
    padding: 0
    modal: true
    dim: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.4) }
    background: null

    enter: Transition { NumberAnimation { property: "y"; from: popup.parent ? popup.parent.height : 0; duration: 250; easing.type: Easing.OutCubic } }

    BottomSheet {
        id: sheet
        width: popup.width
    }
}
