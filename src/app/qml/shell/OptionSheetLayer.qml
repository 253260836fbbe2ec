import QtQuick
import Vestrel

// The bottom sheet of the option menus (phone layout): a dimmed barrier whose tap closes
// the sheet without a value, and a panel that slides up from the bottom edge and can be
// dragged down to close it.
Item {
    id: sheetLayer

    Component.onCompleted: OptionSheets.attachLayer(sheetLayer)
    Component.onDestruction: OptionSheets.detachLayer(sheetLayer)

    Connections {
        target: OptionSheets
        function onCurrentChanged() {
            if (OptionSheets.current)
                sheetComponent.createObject(sheetLayer, { request: OptionSheets.current })
        }
    }

    Component {
        id: sheetComponent

        FocusScope {
            id: sheet
            objectName: "optionSheet"

            property DialogRequest request
            // 0 closed, 1 open.
            property real t: 0
            property Item content: null
            property real dragOffset: 0

            // Made inside the layer, which it covers.
            width: parent ? parent.width : 0
            height: parent ? parent.height : 0
            focus: true

            Gamepad.focusBoundary: true
            Gamepad.onIntentReceived: event => {
                if (event.intent === Gamepad.Dismiss && sheet.request) {
                    sheet.request.dismiss()
                    event.accepted = true
                }
            }

            Component.onCompleted: {
                const component = Qt.createComponent(request.source)
                const properties = Object.assign({}, request.properties)
                properties.dialog = request
                properties.inSheet = true
                content = component.status === Component.Ready ? component.createObject(panel, properties) : null
                if (!content) {
                    console.warn("Sheet content failed to load:", component.errorString())
                    request.dismiss()
                    return
                }
                content.width = Qt.binding(() => panel.width)
                forceActiveFocus()
                opening.start()
            }

            // A request dropped for a newer sheet goes with it.
            onRequestChanged: if (!request) sheet.destroy()

            Connections {
                target: sheet.request
                function onClosingChanged() {
                    opening.stop()
                    closing.duration = Math.max(1, Math.round(OptionSheets.transitionMs * sheet.t))
                    closing.start()
                }
            }

            NumberAnimation {
                id: opening
                target: sheet; property: "t"; to: 1; duration: OptionSheets.transitionMs
                easing.type: Easing.OutCubic
            }
            NumberAnimation {
                id: closing
                target: sheet; property: "t"; to: 0
                easing.type: Easing.InCubic
                onFinished: {
                    if (sheet.request)
                        sheet.request.closed()
                    sheet.destroy()
                }
            }

            Rectangle {
                anchors.fill: parent
                color: "black"
                opacity: 0.3 * sheet.t
            }
            MouseArea {
                objectName: "optionSheetBarrier"
                anchors.fill: parent
                onClicked: if (sheet.request) sheet.request.dismiss()
            }

            Rectangle {
                id: panel
                objectName: "optionSheetPanel"
                width: Math.min(parent.width, 640)
                height: sheet.content ? sheet.content.height : 0
                anchors.horizontalCenter: parent.horizontalCenter
                y: parent.height - height * sheet.t + sheet.dragOffset
                radius: 10
                color: DialogColors.panelColor
                // Square lower corners.
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: parent.radius
                    color: parent.color
                }
                // The content sits above the square corners.
                z: 0

                // Swallows taps so that they do not reach the barrier.
                MouseArea { anchors.fill: parent; z: -1 }

                DragHandler {
                    target: null
                    xAxis.enabled: false
                    onTranslationChanged: sheet.dragOffset = Math.max(0, translation.y)
                    onActiveChanged: {
                        if (active)
                            return
                        if (sheet.dragOffset > panel.height / 4 && sheet.request)
                            sheet.request.dismiss()
                        sheet.dragOffset = 0
                    }
                }
            }
        }
    }
}
