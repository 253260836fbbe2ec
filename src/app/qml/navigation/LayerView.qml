import QtQuick
import Vestrel

// The view of a layer, chosen by its kind: the song pages show the song list, home and
// folders their own pages in the form of the window; the artists, albums, playlists and
// settings roots and the pages under settings are made by their type name (`PageTypes`).
// A kind whose page does not exist yet shows the shared placeholder page. In a narrow
// window a supplied or placeholder root page sits in the narrow page frame (the app bar
// with the drawer's button and the title); the song, collection, home and folders pages draw
// their own.
Loader {
    id: view

    property Layer shownLayer
    readonly property bool narrow: PageRoutes.isTooNarrow(Window.width)
    readonly property string pageKey: {
        if (!shownLayer || shownLayer.showsSongs)
            return ""
        switch (shownLayer.kind) {
        case Layer.Kind.about: return "about"
        case Layer.Kind.license: return "license"
        case Layer.Kind.fontPicker: return "font_picker"
        default: return shownLayer.isRootLayer ? shownLayer.rootKey : ""
        }
    }
    readonly property var suppliedPage: pageKey !== "" ? PageTypes.pageComponent(pageKey) : null
    // The collection pages draw their own app bar, like the song pages.
    readonly property bool framed: narrow && shownLayer !== null && shownLayer.isRootLayer
                                   && !shownLayer.showsCollection
    readonly property string title: shownLayer ? (shownLayer.titleKey !== "" ? L10n.text[shownLayer.titleKey]
                                                                              : shownLayer.name) : ""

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
            return framed ? framedSupplied : supplied
        return framed ? framedPlaceholder : placeholder
    }

    // A supplied page that shows a layer is told which.
    Component {
        id: supplied
        Loader {
            sourceComponent: view.suppliedPage
            onLoaded: if ("shownLayer" in item)
                          item.shownLayer = view.shownLayer
        }
    }

    Component {
        id: framedSupplied
        NarrowPageFrame {
            title: view.title
            body: supplied
        }
    }

    Component {
        id: placeholder
        PlaceholderPage {
            shownLayer: view.shownLayer
        }
    }

    Component {
        id: framedPlaceholder
        NarrowPageFrame {
            title: view.title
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
