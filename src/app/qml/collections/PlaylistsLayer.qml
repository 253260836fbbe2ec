import QtQuick
import Vestrel

// The "playlists" root page.
CollectionList {
    listState: pageState

    PlaylistsLayerController {
        id: pageState
    }
}
