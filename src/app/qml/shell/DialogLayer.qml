import QtQuick
import Vestrel

// Draws the open dialogs, lowest first, above the pages (`backdropSource`).
Item {
    id: dialogLayer

    // What the lowest dialog blurs behind its panel.
    property Item backdropSource

    Component.onCompleted: Dialogs.attachLayer(dialogLayer)
    Component.onDestruction: Dialogs.detachLayer(dialogLayer)

    Repeater {
        model: Dialogs
        delegate: AnimatedDialog {
            required property int index
            width: parent ? parent.width : 0
            height: parent ? parent.height : 0
            backdropSource: dialogLayer.backdropSource
            // A dialog above another one darkens it but blurs only once.
            blurBackdrop: index === 0
        }
    }
}
