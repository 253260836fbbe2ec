import QtQuick
import Vestrel

// The overlay of the views that slide over the window from the transport controls: the
// desktop queue panel (from the right, over a faint barrier) and the phone queue and
// sleep-timer sheets (from the bottom, over a dimmed barrier). A tap on the barrier,
// Escape or the gamepad's dismiss closes them. It sits below the dialog overlay, so the
// dialogs these views open show above them.
FocusScope {
    id: overlay
    objectName: "transportOverlayLayer"

    // "", "panel", "queueSheet" or "sleepTimer".
    property string kind: ""
    // 0 closed, 1 open.
    property real t: 0
    readonly property Item view: overlay.kind === "panel" ? panelLoader.item as Item
                               : overlay.kind === "queueSheet" ? queueSheetLoader.item as Item
                               : overlay.kind === "sleepTimer" ? sleepTimerLoader.item as Item : null

    visible: kind !== ""

    function show(newKind) {
        if (kind === newKind && !closing.running)
            return
        closing.stop()
        if (kind === "sleepTimer" && newKind !== "sleepTimer")
            SleepTimer.sheetClosed()
        kind = newKind
        t = 0
        if (newKind === "sleepTimer")
            SleepTimer.sheetOpened()
        opening.restart()
        forceActiveFocus()
    }
    function close() {
        if (kind === "" || closing.running)
            return
        opening.stop()
        closing.duration = Math.max(1, Math.round(PageRoutes.noSecondaryRouteMs * t))
        closing.restart()
    }

    Connections {
        target: TransportLayer
        function onQueuePanelRequested() { overlay.show("panel") }
        function onQueueSheetRequested() { overlay.show("queueSheet") }
        function onSleepTimerSheetRequested() { overlay.show("sleepTimer") }
        function onCloseRequested() { overlay.close() }
    }

    Keys.onEscapePressed: close()
    Gamepad.focusBoundary: visible
    Gamepad.onIntentReceived: event => {
        if (event.intent === Gamepad.Dismiss && overlay.visible) {
            overlay.close()
            event.accepted = true
        }
    }

    NumberAnimation {
        id: opening
        target: overlay; property: "t"; to: 1; duration: PageRoutes.noSecondaryRouteMs
        easing.type: Easing.OutCubic
    }
    NumberAnimation {
        id: closing
        target: overlay; property: "t"; to: 0
        easing.type: Easing.InCubic
        onFinished: {
            const was = overlay.kind
            overlay.kind = ""
            if (was === "sleepTimer")
                SleepTimer.sheetClosed()
        }
    }

    Rectangle {
        objectName: "transportBarrier"
        anchors.fill: parent
        color: overlay.kind === "panel" ? Qt.rgba(0, 0, 0, 25 / 255) : Qt.rgba(0, 0, 0, 0.4)
        opacity: overlay.t
        MouseArea {
            anchors.fill: parent
            onClicked: overlay.close()
        }
    }

    TransportController { id: transport }

    // One loader per view, each placing its view as it slides in with `t`.
    Loader {
        id: panelLoader
        active: overlay.kind === "panel"
        width: transport.queuePanelWidth(overlay.width)
        height: Math.max(0, overlay.height - 75 - 100)
        x: overlay.width - width * overlay.t
        y: 75
        sourceComponent: Component { PlayQueuePanel {} }
    }
    Loader {
        id: queueSheetLoader
        active: overlay.kind === "queueSheet"
        width: Math.min(overlay.width, 640)
        x: (overlay.width - width) / 2
        y: overlay.height - height * overlay.t
        sourceComponent: Component { PlayQueueSheet {} }
    }
    Loader {
        id: sleepTimerLoader
        active: overlay.kind === "sleepTimer"
        width: Math.min(overlay.width, 640)
        x: (overlay.width - width) / 2
        y: overlay.height - height * overlay.t
        sourceComponent: Component { SleepTimerSheet {} }
    }
    Connections {
        target: panelLoader.item
        function onCloseRequested() { overlay.close() }
    }
    Connections {
        target: queueSheetLoader.item
        function onCloseRequested() { overlay.close() }
    }
    Connections {
        target: sleepTimerLoader.item
        function onCloseRequested() { overlay.close() }
    }
}
