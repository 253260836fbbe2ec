import QtQuick
import Vestrel

// The root layers of the layers manager stacked in one place, only the current one shown.
// The pages of the others stay built, so each keeps its state while another shows.
Item {
    id: stack

    Repeater {
        model: LayersManager.rootLayers

        RootLayerView {
            required property var layerRef
            readonly property bool current: shownLayer === LayersManager.currentRootLayer
            width: parent ? parent.width : 0
            height: parent ? parent.height : 0
            shownLayer: layerRef.layer
            visible: current
            objectName: "root_" + (shownLayer ? shownLayer.rootKey : "")
        }
    }
}
