import QtQuick
import Vestrel

// A song page: the phone page in a narrow window, the desktop panel otherwise, both drawn
// from the one controller bound to the layer's source.
Item {
    id: songList
    objectName: "songList"

    property Layer shownLayer
    readonly property bool narrow: PageRoutes.isTooNarrow(Window.width)
    readonly property SongListController controller: listController

    SongListController {
        id: listController
        layer: songList.shownLayer
    }

    Loader {
        anchors.fill: parent
        sourceComponent: songList.narrow ? phonePage : desktopPanel
    }

    Component {
        id: desktopPanel
        SongListPanel {
            id: shown
            // Built by the loader above, so this page is its parent's parent.
            readonly property SongList owner: parent ? parent.parent as SongList : null
            controller: shown.owner ? shown.owner.controller : null
            shownLayer: shown.owner ? shown.owner.shownLayer : null
        }
    }

    Component {
        id: phonePage
        SongListPage {
            id: shown
            // Built by the loader above, so this page is its parent's parent.
            readonly property SongList owner: parent ? parent.parent as SongList : null
            controller: shown.owner ? shown.owner.controller : null
            shownLayer: shown.owner ? shown.owner.shownLayer : null
        }
    }
}
