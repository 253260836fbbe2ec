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
            controller: listController
            shownLayer: songList.shownLayer
        }
    }

    Component {
        id: phonePage
        SongListPage {
            controller: listController
            shownLayer: songList.shownLayer
        }
    }
}
