import QtQuick
import Vestrel

// A strip that moves the frameless window when dragged and maximises or restores it on a
// double click outside full screen (a title bar puts its own controls on top of it).
MouseArea {
    acceptedButtons: Qt.LeftButton
    // The move starts once the pointer moves, so that a double click still arrives.
    onPositionChanged: if (pressed) MainWindow.startMove()
    // Full screen is left through its own control, never by a double click.
    onDoubleClicked: if (!MainWindow.fullScreen) MainWindow.toggleMaximize()
}
