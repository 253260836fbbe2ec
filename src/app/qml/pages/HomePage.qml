import QtQuick
import Vestrel

// The phone home page: the app bar titled "Home" with the home search, above the rows.
NarrowPageFrame {
    id: page
    objectName: "homePage"

    property HomeController controller

    title: L10n.text.home
    actions: [
        CollapsibleSearchField {
            id: search
            objectName: "homeSearch"
            hintText: L10n.text.albumsSongsPlaylists
            followCurrentSong: true
            onTextChanged: if (page.controller) page.controller.searchText = text
            Component.onCompleted: if (page.controller) text = page.controller.searchText
        }
    ]
    // The desktop form shares the search: a text set there shows here too.
    Connections {
        target: page.controller
        function onSearchTextChanged() {
            if (search.text !== page.controller.searchText)
                search.text = page.controller.searchText
        }
    }
    body: Component {
        HomeContent {
            controller: page.controller
            narrow: true
        }
    }
}
