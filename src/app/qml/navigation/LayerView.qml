import QtQuick
import Vestrel

// The view of a layer, chosen by its kind. Every kind shows the shared placeholder page
// until its own screen exists.
Loader {
    id: view

    property Layer shownLayer

    sourceComponent: placeholder

    Component {
        id: placeholder
        PlaceholderPage {
            shownLayer: view.shownLayer
        }
    }
}
