import QtQuick
import Vestrel

// The view of a layer, chosen by its kind: the song pages show the song list; every other
// kind shows the shared placeholder page until its own screen exists.
Loader {
    id: view

    property Layer shownLayer

    sourceComponent: shownLayer && shownLayer.showsSongs ? songList : placeholder

    Component {
        id: placeholder
        PlaceholderPage {
            shownLayer: view.shownLayer
        }
    }

    Component {
        id: songList
        SongList {
            shownLayer: view.shownLayer
        }
    }
}
