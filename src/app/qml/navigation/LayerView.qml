import QtQuick
import Vestrel

// The view of a layer, chosen by its kind: the song pages show the song list, the artists,
// albums and playlists roots their collection page; every other kind shows the shared
// placeholder page until its own screen exists.
Loader {
    id: view

    property Layer shownLayer

    sourceComponent: !shownLayer ? placeholder
                     : shownLayer.showsSongs ? songList
                     : shownLayer.kind === Layer.Kind.artists ? artistsPage
                     : shownLayer.kind === Layer.Kind.albums ? albumsPage
                     : shownLayer.kind === Layer.Kind.playlists ? playlistsPage
                     : placeholder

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

    Component {
        id: artistsPage
        ArtistsLayer {}
    }

    Component {
        id: albumsPage
        AlbumsLayer {}
    }

    Component {
        id: playlistsPage
        PlaylistsLayer {}
    }
}
