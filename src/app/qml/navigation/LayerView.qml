import QtQuick
import Vestrel

// The view of a layer, chosen by its kind: the song pages show the song list; every other
// kind shows the shared placeholder page until its own screen exists; the About and
// licence pages of the settings show themselves.
Loader {
    id: view

    property Layer shownLayer

    sourceComponent: !shownLayer ? placeholder
                     : shownLayer.showsSongs ? songList
                     : shownLayer.kind === Layer.Kind.about ? aboutPage
                     : shownLayer.kind === Layer.Kind.license ? licensePage
                     : placeholder

    Component {
        id: placeholder
        PlaceholderPage {
            shownLayer: view.shownLayer
        }
    }

    Component {
        id: aboutPage
        AboutPage {
            shownLayer: view.shownLayer
        }
    }

    Component {
        id: licensePage
        LicensePage {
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
