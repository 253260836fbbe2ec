import QtQuick
import Vestrel

// The "albums" root page.
CollectionList {
    listState: pageState

    AlbumsLayerController {
        id: pageState
    }
}
