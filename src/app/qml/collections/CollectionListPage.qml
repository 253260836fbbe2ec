import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// The phone form of a collection page: an app bar with the title, the collapsible search
// and the more button; a grid of covers (with blank cells at the end) or, where the page
// has the choice and it is on, a list of rows; the more sheet holds the view switches.
NarrowPageFrame {
    id: page
    objectName: "collectionListPage"

    property CollectionListController listState
    readonly property bool large: listState && listState.largePictureNotifier
                                  ? listState.largePictureNotifier.value === true : false

    // The open search field takes the room of the title.
    title: listState && !search.expanded ? listState.title : ""
    actions: [
        CollapsibleSearchField {
            id: search
            objectName: "collectionSearch"
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            hintText: page.listState ? page.listState.searchHint : ""
            followCurrentSong: true
            onTextChanged: if (page.listState) page.listState.searchText = text
            Component.onCompleted: if (page.listState) text = page.listState.searchText
        },
        IconToolButton {
            objectName: "moreButton"
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            iconName: "more_vert"
            iconSize: 24
            onClicked: {
                CenterOverlay.tryVibrate()
                moreSheet.open()
            }
        }
    ]
    body: page.listState && page.listState.isLoading ? loading
                                                     : page.listState && page.listState.showsList ? list : grid

    Component {
        id: loading
        Item {
            LoadingSpinner {
                objectName: "collectionLoading"
                anchors.centerIn: parent
                width: 36
                height: 36
                color: ColorManager.iconColor.value
            }
        }
    }

    Component {
        id: grid
        GridView {
            id: gridView
            objectName: "collectionGrid"
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: page.listState
            ScrollIndicator.vertical: ListScrollIndicator {}
            Connections {
                target: page.listState
                function onNewFilterShown() { gridView.positionViewAtBeginning() }
            }
            cellWidth: Math.max(1, Math.floor(width / layout.crossAxisCount))
            cellHeight: layout.mainAxisStride
            cacheBuffer: 400

            CoverGridLayout {
                id: layout
                maxCrossAxisExtent: page.large ? 240 : 120
                mainAxisSpacing: 5
                crossAxisSpacing: 10
                extraMainAxisExtent: 25
                availableWidth: gridView.width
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
                    x: layout.crossAxisOffset(cell.column) - cell.column * gridView.cellWidth
                    width: layout.cellWidth
                    height: layout.cellHeight
                    name: cell.name
                    picture: cell.picture
                    flightTag: cell.flightTag
                    onTapped: page.listState.activate(cell.index)
                }
            }

            // The blank cells after the items leave room above the play bar.
            footer: Item {
                objectName: "collectionGridTail"
                width: 1
                height: (gridView.count >= 0 ? page.listState.phoneGridTailRows(layout.crossAxisCount, page.large) : 0)
                        * layout.mainAxisStride
            }
        }
    }

    Component {
        id: list
        ListView {
            id: rowsView
            objectName: "collectionRows"
            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: page.listState
            ScrollIndicator.vertical: ListScrollIndicator {}
            Connections {
                target: page.listState
                function onNewFilterShown() { rowsView.positionViewAtBeginning() }
            }
            delegate: CollectionListTile {
                width: ListView.view.width
                onTapped: page.listState.activate(index)
            }
            footer: Item { width: 1; height: 64 }
        }
    }

    SongListSheet {
        id: moreSheet
        objectName: "collectionMoreSheet"
        sheetHeight: 300
        Column {
            anchors.fill: parent
            Text {
                width: parent.width
                height: 48
                leftPadding: 16
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 15
                font.bold: true
                color: ColorManager.textColor.value
                text: L10n.text.settings
            }
            Divider { width: parent.width }
            Flickable {
                width: parent.width
                height: parent.height - 49
                contentHeight: rows.height
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                Column {
                    id: rows
                    width: parent.width
                    CollectionSheetRow {
                        objectName: "viewRow"
                        width: parent.width
                        visible: page.listState ? page.listState.isListViewNotifier !== null : false
                        iconName: page.listState && page.listState.showsList ? "view_list" : "grid_view"
                        text: L10n.text.view
                        valueNotifier: page.listState ? page.listState.isListViewNotifier : null
                        trueText: L10n.text.list
                        falseText: L10n.text.grid
                        onChanged: page.listState.saveSettings()
                    }
                    CollectionSheetRow {
                        objectName: "pictureSizeRow"
                        width: parent.width
                        visible: page.listState ? !page.listState.showsList : false
                        iconName: "image"
                        text: L10n.text.pictureSize
                        valueNotifier: page.listState ? page.listState.largePictureNotifier : null
                        trueText: L10n.text.large
                        falseText: L10n.text.small
                        onChanged: page.listState.saveSettings()
                    }
                    CollectionSheetRow {
                        objectName: "orderRow"
                        width: parent.width
                        visible: page.listState ? page.listState.randomizeNotifier !== null : false
                        iconName: "shuffle"
                        text: L10n.text.order
                        valueNotifier: page.listState ? page.listState.randomizeNotifier : null
                        trueText: L10n.text.randomize
                        falseText: L10n.text.normal
                        onChanged: page.listState.updateCurrentList()
                    }
                    CollectionSheetRow {
                        objectName: "sortDirectionRow"
                        width: parent.width
                        visible: page.listState ? page.listState.showsSortDirection : false
                        valueNotifier: page.listState ? page.listState.isAscendingNotifier : null
                        trueText: L10n.text.ascending
                        falseText: L10n.text.descending
                        onChanged: page.listState.saveSettings()
                    }
                }
            }
        }
    }
}
