import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// The phone song page: an app bar with the back or drawer button, the collapsible search
// and the more button; the header with cover, title and count; tiles that play on a tap and
// open the song options; the more and sort sheets; the scroll-to-top and locate buttons that
// show while the user scrolls and hide 3 s after. They float left of the tiles' option
// buttons, which they would otherwise cover.
Item {
    id: page
    objectName: "songListPage"

    property SongListController controller
    property Layer shownLayer
    readonly property bool small: Math.min(Window.width, Window.height) < 600
    property bool floatingVisible: false
    // The floating buttons' distance from the right edge: clear of the tiles' option buttons.
    readonly property real floatingRightMargin: 60
    // The more sheet's entries: select always, sort while the list may be sorted, delete for a
    // playlist other than the favourites.
    readonly property var moreEntries: controller ? controller.moreEntries() : []

    Row {
        id: appBar
        objectName: "songListAppBar"
        width: parent.width
        height: 56
        leftPadding: 4
        rightPadding: 8
        spacing: 4

        BackButton {
            id: leading
            anchors.verticalCenter: parent.verticalCenter
            label: page.shownLayer && !page.shownLayer.isRootLayer ? page.shownLayer.rootKey : ""
        }
        Item {
            width: appBar.width - leading.width - 44 - search.width - 24
            height: 1
        }
        CollapsibleSearchField {
            id: search
            objectName: "songListSearch"
            anchors.verticalCenter: parent.verticalCenter
            // With the spacer before it: the bar less the leading and more buttons.
            freeWidth: appBar.width - appBar.leftPadding - appBar.rightPadding - 3 * appBar.spacing
                       - leading.width - 44
            hintText: L10n.text.searchSongs
            onTextChanged: page.controller.searchText = text
            Component.onCompleted: text = page.controller.searchText
        }
        IconToolButton {
            objectName: "moreButton"
            anchors.verticalCenter: parent.verticalCenter
            iconName: "more_vert"
            iconSize: 24
            onClicked: {
                CenterOverlay.tryVibrate()
                moreSheet.open()
            }
        }
    }

    ListView {
        id: list
        objectName: "songTiles"
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: page.controller && !page.controller.isFirstFillPending ? page.controller.rows : null
        ScrollIndicator.vertical: ListScrollIndicator {}

        onMovingChanged: {
            if (moving) {
                page.floatingVisible = true
                hideTimer.stop()
            } else if (page.floatingVisible && !hideTimer.running) {
                hideTimer.start()
            }
        }

        header: Column {
            id: head
            // The page around the list (its direct child).
            readonly property SongListPage owner: ListView.view.parent as SongListPage
            width: ListView.view.width
            Item { width: 1; height: 10 }
            Row {
                spacing: 16
                leftPadding: 20
                SongListCover {
                    objectName: "songListCover"
                    controller: head.owner.controller
                    coverSize: head.owner.small ? 120 : 160
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: head.width - (head.owner.small ? 120 : 160) - 56
                    Text {
                        objectName: "songListTitle"
                        width: parent.width
                        text: head.owner.controller ? head.owner.controller.titleText : ""
                        font.pixelSize: 20
                        font.bold: true
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: ColorManager.textColor.value
                    }
                    Text {
                        objectName: "songListCount"
                        width: parent.width
                        text: head.owner.controller ? head.owner.controller.countText : ""
                        font.pixelSize: 14
                        elide: Text.ElideRight
                        color: ColorManager.textColor.value
                    }
                }
            }
            Item { width: 1; height: 20 }
        }

        delegate: SongListTile {
            id: tile
            readonly property SongListPage owner: ListView.view.parent as SongListPage
            width: ListView.view.width
            controller: tile.owner.controller
        }

        footer: Column {
            id: foot
            readonly property SongListPage owner: ListView.view.parent as SongListPage
            width: ListView.view.width
            EmptyState {
                width: parent.width
                title: {
                    L10n.text.local  // follows the language
                    return foot.owner.controller ? foot.owner.controller.emptyTitle : ""
                }
                hint: { L10n.text.local; return foot.owner.controller ? foot.owner.controller.emptyHint : "" }
                offersSourceActions: foot.owner.controller ? foot.owner.controller.offersSourceActions : false
            }
            Item { width: 1; height: 90 }
        }
    }

    LoadingSpinner {
        anchors.centerIn: list
        width: 36
        height: 36
        color: ColorManager.iconColor.value
        visible: page.controller ? page.controller.isFirstFillPending : true
    }

    Timer {
        id: hideTimer
        interval: 3000
        onTriggered: page.floatingVisible = false
    }

    FloatingIconButton {
        objectName: "scrollTopButton"
        visible: page.floatingVisible
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: page.floatingRightMargin
        anchors.bottomMargin: 180
        iconName: "vertical_align_top"
        // The top is the header's, above the first row.
        onClicked: {
            scrollAnimation.to = list.originY
            scrollAnimation.restart()
        }
    }

    LocateCurrentSongButton {
        objectName: "locateButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: page.floatingRightMargin
        anchors.bottomMargin: 120
        flickable: list
        allowed: page.floatingVisible
        currentIndex: page.controller ? page.controller.currentSongIndex : -1
        // Counted from the top of the header, as the list's top is.
        offset: 300 - Window.height / 2 + list.originY
    }

    // A new search starts at the top, so the first matches are in view.
    Connections {
        target: page.controller
        function onNewFilterShown() {
            scrollAnimation.stop()
            list.positionViewAtBeginning()
        }
    }

    NumberAnimation {
        id: scrollAnimation
        target: list
        property: "contentY"
        duration: 250
        easing.type: Easing.Linear
    }

    SongListSheet {
        id: moreSheet
        objectName: "moreSheet"
        sheetHeight: 300
        Column {
            anchors.fill: parent
            // The sheet's title scrolls sideways when it is too long.
            Item {
                id: sheetTitle
                width: parent.width
                height: 48
                readonly property string kind: page.controller ? page.controller.listKind : ""
                readonly property string prefix: kind === "playlist" || kind === "favorites" ? L10n.text.playlists
                                               : kind === "artist" ? L10n.text.artists
                                               : kind === "album" ? L10n.text.albums
                                               : kind === "folder" ? L10n.text.folders : ""

                MarqueeText {
                    objectName: "moreSheetTitle"
                    x: 16
                    width: parent.width - 32
                    anchors.verticalCenter: parent.verticalCenter
                    font.pixelSize: 15
                    text: (sheetTitle.prefix !== "" ? sheetTitle.prefix + ": " : "")
                          + (page.controller ? page.controller.titleText : "")
                }
            }
            Divider { width: parent.width }
            SongListSheetRow {
                objectName: "more_select"
                width: parent.width
                iconName: "checklist"
                text: L10n.text.select
                bold: true
                onClicked: {
                    moreSheet.close()
                    page.controller.clearSelection()
                    selectionPage.open()
                }
            }
            SongListSheetRow {
                objectName: "more_sort"
                visible: page.moreEntries.indexOf("sort") >= 0
                width: parent.width
                iconName: "sort"
                text: L10n.text.sortSongs
                bold: true
                onClicked: {
                    moreSheet.close()
                    sortSheet.open()
                }
            }
            SongListSheetRow {
                objectName: "more_delete"
                visible: page.moreEntries.indexOf("delete") >= 0
                width: parent.width
                iconName: "delete"
                text: L10n.text.deleteText
                bold: true
                onClicked: page.controller.deletePlaylist(moreSheet)
            }
        }
    }

    SongListSheet {
        id: sortSheet
        objectName: "sortSheet"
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
                text: L10n.text.selectSortingType
            }
            Divider { width: parent.width }
            SongControllerView {
                width: parent.width
                height: parent.height - 49
                clip: true
                controller: page.controller
                model: page.controller ? page.controller.sortTypeEntries() : []
                footer: Item { width: 1; height: 50 }
                delegate: SongListSheetRow {
                    id: sortRow
                    required property var modelData
                    readonly property SongListController controller: (ListView.view as SongControllerView).controller
                    width: ListView.view.width
                    text: L10n.text[sortRow.modelData.textKey]
                    checked: sortRow.controller !== null && sortRow.controller.sortType === sortRow.modelData.type
                    onClicked: sortRow.controller.chooseSortType(sortRow.modelData.type)
                }
            }
        }
    }

    SelectableSongListPage {
        id: selectionPage
        controller: page.controller
    }
}
