import QtQuick
import Qt5Compat.GraphicalEffects
import Vestrel

// One open dialog: the blurred, darkened window behind, a barrier whose tap closes the
// dialog without a value, and the rounded panel that slides up while fading in.
FocusScope {
    id: dialog
    objectName: "animatedDialog"

    required property DialogRequest request
    property Item backdropSource
    property bool blurBackdrop: true
    // The content built from the request; it closes the dialog through its `dialog`.
    property Item content: null

    // The transition, 0 (closed) to 1 (open): linear, the page's fade (ease-out) and the
    // panel's slide (ease-in-out cubic). Closing runs the same curves backwards.
    property real t: 0
    property real fadeT: 0
    property real slideT: 0

    opacity: fadeT
    focus: true

    // Gamepad and keyboard focus moves stay inside the dialog; a dismiss closes it.
    Gamepad.focusBoundary: true
    Gamepad.onIntentReceived: event => {
        if (event.intent === Gamepad.Dismiss) {
            request.dismiss()
            event.accepted = true
        }
    }

    // The control that had the focus when the dialog opened; it has it back when the dialog
    // closes, unless the focus went elsewhere meanwhile (a page the dialog opened).
    property Item returnFocus: null
    function giveFocusBack() {
        // Focus on the dialog or on an item holding it (the dialog layer's scope) is still
        // the dialog's.
        let stillHere = dialog.activeFocus || !Window.activeFocusItem
        for (let item = dialog.parent; item && !stillHere; item = item.parent)
            stillHere = item === Window.activeFocusItem
        if (stillHere && returnFocus && returnFocus.visible)
            returnFocus.forceActiveFocus()
    }

    Component.onCompleted: {
        returnFocus = Window.activeFocusItem
        buildContent()
        forceActiveFocus()
        if (!request.closing)
            opening.start()
    }

    function buildContent() {
        const component = request.component ? request.component : Qt.createComponent(request.source)
        if (component.status !== Component.Ready) {
            console.warn("Dialog content failed to load:", component.errorString())
            request.dismiss()
            return
        }
        const properties = Object.assign({}, request.properties)
        properties.dialog = request
        content = component.createObject(panel, properties)
        if (!content)
            request.dismiss()
    }

    // The way back takes as long as the way in got.
    property int closingMs: Dialogs.transitionMs
    Connections {
        target: dialog.request
        function onClosingChanged() {
            opening.stop()
            dialog.closingMs = Math.round(Dialogs.transitionMs * dialog.t)
            closing.start()
        }
    }

    ParallelAnimation {
        id: opening
        NumberAnimation { target: dialog; property: "t"; to: 1; duration: Dialogs.transitionMs }
        NumberAnimation {
            target: dialog; property: "fadeT"; to: 1; duration: Dialogs.transitionMs
            easing.type: Easing.Bezier; easing.bezierCurve: [0.0, 0.0, 0.58, 1.0, 1.0, 1.0]
        }
        NumberAnimation {
            target: dialog; property: "slideT"; to: 1; duration: Dialogs.transitionMs
            easing.type: Easing.Bezier; easing.bezierCurve: [0.645, 0.045, 0.355, 1.0, 1.0, 1.0]
        }
    }

    // Played from wherever the opening got to.
    ParallelAnimation {
        id: closing
        NumberAnimation { target: dialog; property: "t"; to: 0; duration: dialog.closingMs }
        NumberAnimation {
            target: dialog; property: "fadeT"; to: 0; duration: dialog.closingMs
            easing.type: Easing.Bezier; easing.bezierCurve: [0.42, 0.0, 1.0, 1.0, 1.0, 1.0]
        }
        NumberAnimation {
            target: dialog; property: "slideT"; to: 0; duration: dialog.closingMs
            easing.type: Easing.Bezier; easing.bezierCurve: [0.645, 0.045, 0.355, 1.0, 1.0, 1.0]
        }
        onFinished: {
            dialog.giveFocusBack()
            dialog.request.closed()
        }
    }

    // Backdrop: the window behind, blurred, fading in with the transition, under black.
    ShaderEffectSource {
        id: behind
        anchors.fill: parent
        sourceItem: dialog.blurBackdrop ? dialog.backdropSource : null
        live: true
        visible: false
    }
    GaussianBlur {
        anchors.fill: parent
        visible: dialog.blurBackdrop && dialog.backdropSource !== null
        source: behind
        radius: 15
        samples: 31
        deviation: 5
        opacity: dialog.t
    }
    Rectangle {
        objectName: "dialogShade"
        anchors.fill: parent
        color: "black"
        opacity: 0.3 * dialog.t
    }

    // A tap anywhere outside the panel closes the dialog without a value.
    MouseArea {
        objectName: "dialogBarrier"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onClicked: dialog.request.dismiss()
        onWheel: wheel => wheel.accepted = true
    }

    DialogPanelMotion {
        id: motion
        windowHeight: dialog.height
        keyboardHeight: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0
        panelHeight: panel.height
    }

    Item {
        id: slot
        anchors.centerIn: parent
        width: panel.width
        height: panel.height
        transform: Translate {
            y: slot.animatedOffset + (1 - dialog.slideT) * panel.height
        }
        property real animatedOffset: motion.offset
        Behavior on animatedOffset {
            NumberAnimation { duration: 250; easing.type: Easing.Bezier; easing.bezierCurve: [0.215, 0.61, 0.355, 1.0, 1.0, 1.0] }
        }

        Rectangle {
            id: panel
            objectName: "dialogPanel"
            width: dialog.content ? dialog.content.width : 0
            height: dialog.content ? dialog.content.height : 0
            radius: 10
            color: DialogColors.panelColor
            opacity: dialog.t
            // Clip the content to the rounded corners where the renderer draws effects;
            // the software renderer draws none, so there the content is simply unclipped.
            layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software && dialog.content !== null
            layer.effect: OpacityMask {
                id: mask
                // The effect takes the panel's size; the mask rounds it as the panel does.
                maskSource: Rectangle {
                    width: mask.width
                    height: mask.height
                    radius: 10
                }
            }

            // Taps on the panel stay on it; vertical drags move it while a keyboard shows.
            MouseArea {
                anchors.fill: parent
                z: -1
                property real lastY: 0
                onPressed: mouse => lastY = mapToItem(dialog, mouse.x, mouse.y).y
                onPositionChanged: mouse => {
                    const y = mapToItem(dialog, mouse.x, mouse.y).y
                    motion.dragUpdate(y - lastY)
                    lastY = y
                }
                onReleased: motion.dragEnd()
                onCanceled: motion.dragEnd()
            }
        }
    }
}
