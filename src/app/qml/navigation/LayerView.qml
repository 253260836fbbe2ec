import QtQuick
import Vestrel

// The view of a layer, chosen by its kind: the song pages show the song list, home and
// folders their own pages in the form of the window; the artists, albums, playlists and
// settings pages are made by their type name (`PageTypes`). A kind whose page does not
// exist yet shows the shared placeholder page, inside the narrow page frame on a narrow
// root.
Loader {
    id: view

    property Layer shownLayer
    readonly property bool narrow: PageRoutes.isTooNarrow(Window.width)
    readonly property var suppliedPage: shownLayer && shownLayer.isRootLayer && !shownLayer.showsSongs
                                        ? PageTypes.pageComponent(shownLayer.rootKey) : null

    sourceComponent: {
        if (!shownLayer)
            return placeholder
        if (shownLayer.showsSongs)
            return songList
        if (shownLayer.kind === Layer.Kind.home)
            return narrow ? homePage : homePanel
        if (shownLayer.kind === Layer.Kind.folders)
            return narrow ? foldersPage : foldersPanel
        if (suppliedPage)
            return suppliedPage
        return narrow && shownLayer.isRootLayer ? framedPlaceholder : placeholder
    }
    // A supplied page that shows a layer is told which.
    onLoaded: if (item && ("shownLayer" in item) && item.shownLayer !== shownLayer)
                  item.shownLayer = shownLayer

    Component {
        id: placeholder
        PlaceholderPage {
            shownLayer: view.shownLayer
        }
    }

    Component {
        id: framedPlaceholder
        MyScaffold {
            title: view.shownLayer.titleKey !== "" ? L10n.text[view.shownLayer.titleKey] : view.shownLayer.name
            body: placeholder
        }
    }

    Component {
        id: songList
        SongList {
            shownLayer: view.shownLayer
        }
    }

    Component {
        id: homePanel
        HomePanel {
            controller: HomePages.controllerOf(view.shownLayer)
        }
    }

    Component {
        id: homePage
        HomePage {
            controller: HomePages.controllerOf(view.shownLayer)
        }
    }

    Component {
        id: foldersPanel
        FoldersPanel {}
    }

    Component {
        id: foldersPage
        FoldersPage {}
    }
}
