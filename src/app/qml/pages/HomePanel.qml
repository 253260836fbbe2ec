import QtQuick
import Vestrel

// The desktop home page: the title bar with the home search above the rows.
Item {
    id: panel
    objectName: "homePanel"

    property HomeController controller

    TitleBar {
        id: titleBar
        objectName: "titleBar"
        width: parent.width
        isMainPage: true
        hintText: L10n.text.albumsSongsPlaylists
        onSearchTextChanged: if (panel.controller) panel.controller.searchText = searchText
        Component.onCompleted: if (panel.controller) searchText = panel.controller.searchText
    }
    // The phone form shares the search: a text set there shows here too.
    Connections {
        target: panel.controller
        function onSearchTextChanged() {
            if (titleBar.searchText !== panel.controller.searchText)
                titleBar.searchText = panel.controller.searchText
        }
    }

    HomeContent {
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        controller: panel.controller
    }
}
