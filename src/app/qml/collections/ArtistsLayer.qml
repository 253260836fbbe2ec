import QtQuick
import Vestrel

// The "artists" root page.
CollectionList {
    listState: pageState

    ArtistsLayerController {
        id: pageState
    }
}
