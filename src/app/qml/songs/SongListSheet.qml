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
    // Set while a dialog opened from the sheet asks its question: the dialogs draw below
    // the window's popups, so the sheet, still open, moves below the window's edge and lets
    // the dialog take the input, and comes back when the answer leaves it open.
    property bool stepAside: false

    parent: T.Overlay.overlay
    x: 0
    y: parent ? (stepAside ? parent.height : parent.height - height) : 0
    width: parent ? Math.min(parent.width, 640) : 0
    height: sheet.height
    padding: 0
    modal: !stepAside
    dim: !stepAside
    closePolicy: stepAside ? Popup.NoAutoClose : Popup.CloseOnPressOutside | Popup.CloseOnEscape
    onClosed: stepAside = false
    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.4) }
    background: null

    enter: Transition { NumberAnimation { property: "y"; from: popup.parent ? popup.parent.height : 0; duration: 250; easing.type: Easing.OutCubic } }

    BottomSheet {
        id: sheet
        width: popup.width
    }
}
