import QtQuick
import Vestrel

// The view of a layer, chosen by its kind: the song pages show the song list; every other
// kind shows the shared placeholder page until its own screen exists.
Loader {
    id: view

    property Layer shownLayer

    readonly property bool isSongPage: shownLayer !== null
                                       && [Layer.Kind.songs, Layer.Kind.frequently, Layer.Kind.recently,
                                           Layer.Kind.singlePlaylist, Layer.Kind.singleAlbum,
                                           Layer.Kind.singleArtist, Layer.Kind.singleFolder].indexOf(shownLayer.kind) >= 0

    sourceComponent: isSongPage ? songList : placeholder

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
