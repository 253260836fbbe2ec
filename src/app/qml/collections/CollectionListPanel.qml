import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// The desktop form of a collection page: the title bar with the search, then one scrolling
// view of the header (icon, title, count and the view switches), a divider and the grid of
// covers with their names. A tap on a cover runs the item's action.
Item {
    id: panel
    objectName: "collectionListPanel"

    property CollectionListController listState
    readonly property bool large: listState && listState.largePictureNotifier
                                  ? listState.largePictureNotifier.value === true : false

    function scrollToTop() {
        scrollAnimation.to = grid.originY - grid.topMargin
        scrollAnimation.restart()
    }

    NumberAnimation {
        id: scrollAnimation
        target: grid
        property: "contentY"
        duration: 250
        easing.type: Easing.Linear
    }

    TitleBar {
        id: titleBar
        objectName: "titleBar"
        width: parent.width
        isMainPage: true
        hintText: panel.listState ? panel.listState.searchHint : ""
        hasScrollTop: true
        onScrollTop: panel.scrollToTop()
        onSearchTextChanged: if (panel.listState) panel.listState.searchText = searchText
        Component.onCompleted: if (panel.listState) searchText = panel.listState.searchText
    }

    CoverGridLayout {
        id: layout
        maxCrossAxisExtent: panel.large ? 240 : 120
        mainAxisSpacing: 5
        crossAxisSpacing: 15
        extraMainAxisExtent: 30
        availableWidth: grid.width
    }

    GridView {
        id: grid
        objectName: "collectionGrid"
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 30
        anchors.rightMargin: 30
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: panel.listState && !panel.listState.isLoading ? panel.listState : null
        cellWidth: Math.max(1, Math.floor(width / layout.crossAxisCount))
        // Cells, covers and their decoded pictures keep whole pixels: a picture drawn at its
        // own size is copied, one at a fraction is filtered again in every frame.
        cellHeight: Math.round(layout.mainAxisStride)
        cacheBuffer: 400
        ScrollBar.vertical: ListScrollBar {}
        // A new search starts at the top, so the first matches are in view.
        Connections {
            target: panel.listState
            function onNewFilterShown() { grid.positionViewAtBeginning() }
        }

        header: Column {
            width: GridView.view.width
            CollectionListHeader {
                width: parent.width
                listState: panel.listState
            }
            Divider {
                width: parent.width
                thickness: 0.5
            }
            Item { width: 1; height: 15 }
        }

        delegate: Item {
            id: cell
            required property int index
            required property string name
            required property var picture
            required property string flightTag
            readonly property int column: index % layout.crossAxisCount
            width: (GridView.view as GridView).cellWidth
            height: (GridView.view as GridView).cellHeight

            CollectionCell {
                x: Math.round(layout.crossAxisOffset(cell.column)) - cell.column * grid.cellWidth
                width: Math.floor(layout.cellWidth)
                height: layout.cellHeight
                name: cell.name
                picture: cell.picture
                flightTag: cell.flightTag
                onTapped: panel.listState.activate(cell.index)
            }
        }

        footer: Item { width: 1; height: 30 }
    }

    LoadingSpinner {
        objectName: "collectionLoading"
        x: grid.x + (grid.width - width) / 2
        readonly property real headerHeight: grid.headerItem ? grid.headerItem.height : 0
        y: grid.y + headerHeight + (grid.height - headerHeight - height) / 2
        width: 36
        height: 36
        color: ColorManager.iconColor.value
        visible: panel.listState ? panel.listState.isLoading : true
    }
}
