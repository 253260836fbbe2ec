import QtQuick
import Vestrel

// The "albums" root page.
CollectionList {
    listState: pageState

    AlbumsLayerState {
        id: pageState
    }
}
