import QtQuick
import Vestrel

// A collection root page (artists, albums, playlists): the phone form in a narrow window,
// the desktop form otherwise, both drawn from the one page state.
Item {
    id: collectionList
    objectName: "collectionList"

    property CollectionListController listState
    readonly property bool narrow: PageRoutes.isTooNarrow(Window.width)

    Loader {
        anchors.fill: parent
        sourceComponent: collectionList.narrow ? phonePage : desktopPanel
    }

    Component {
        id: desktopPanel
        CollectionListPanel {
            listState: collectionList.listState
        }
    }

    Component {
        id: phonePage
        CollectionListPage {
            listState: collectionList.listState
        }
    }
}
