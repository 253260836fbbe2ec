import QtQuick
import Vestrel

// The "playlists" root page.
CollectionList {
    listState: pageState

    PlaylistsLayerState {
        id: pageState
    }
}
