import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// The desktop song page: the title bar with the search, a header with the cover, title,
// count and the Play All / Shuffle / sort buttons, the sorting column header and the rows
// (select by tap, Shift and Control, play on a double tap, right-click menu, hover play,
// drag to reorder while the list allows it). While hide-others is on (the page closes and
// the root page under it shows again) only the header cover is drawn: the title bar, the
// texts and buttons, the column header and the rows keep their places but draw nothing.
Item {
    id: panel
    objectName: "songListPanel"

    property SongListController controller
    property Layer shownLayer
    readonly property bool small: Math.min(Window.width, Window.height) < 600
    readonly property int sortType: controller ? controller.sortType : SongSort.Type.defaultOrder
    readonly property bool sortable: controller ? controller.isSortable : false
    readonly property bool hideOthers: controller ? controller.hideOthers : false

    function openSortDialog() { Dialogs.showAnimationDialog(sortDialog, { "controller": panel.controller }) }
    // The list's top is the header's (its origin), above the first row; offsets count from it.
    function scrollToTop() { scrollAnimation.to = list.originY; scrollAnimation.restart() }
    function locate() {
        const target = controller.locateOffset(Window.height)
        if (target < 0)
            return
        const top = list.originY
        scrollAnimation.to = top + Math.max(0, Math.min(target, list.contentHeight - list.height))
        scrollAnimation.restart()
    }

    // A new search starts at the top, so the first matches are in view.
    Connections {
        target: panel.controller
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

    TitleBar {
        id: titleBar
        objectName: "titleBar"
        width: parent.width
        opacity: panel.hideOthers ? 0 : 1
        isMainPage: true
        hintText: L10n.text.searchSongs
        hasBack: panel.shownLayer !== null && !panel.shownLayer.isRootLayer
        hasScrollTop: true
        hasLocate: true
        onBack: LayersManager.closeDetail(panel.shownLayer.rootKey)
        onScrollTop: panel.scrollToTop()
        onLocate: panel.locate()
        onSearchTextChanged: if (panel.controller) panel.controller.searchText = searchText
    }

    ListView {
        id: list
        objectName: "songRows"
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: panel.controller && !panel.controller.isFirstFillPending ? panel.controller.rows : null
        cacheBuffer: 600
        ScrollBar.vertical: ListScrollBar {}

        header: Column {
            id: head
            // The panel around the list (its direct child).
            readonly property SongListPanel owner: ListView.view.parent as SongListPanel
            width: ListView.view.width

            Row {
                id: header
                objectName: "songListHeader"
                height: head.owner.small ? 160 : 200
                width: parent.width
                spacing: 10

                SongListCover {
                    objectName: "songListCover"
                    anchors.verticalCenter: parent.verticalCenter
                    controller: head.owner.controller
                    coverSize: head.owner.small ? 120 : 160
                }

                Column {
                    width: header.width - x
                    height: header.height
                    visible: !head.owner.hideOthers
                    Item { width: 1; height: head.owner.small ? 15 : 30 }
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
                    Item {
                        width: 1
                        height: header.height - (head.owner.small ? 15 : 30) - 50 - (head.owner.small ? 20 : 30) - 35
                    }
                    Row {
                        height: 35
                        spacing: 15
                        leftPadding: 10
                        SongListHeaderButton {
                            objectName: "playAll"
                            text: L10n.text.playAll
                            onClicked: head.owner.controller.playAll(false)
                        }
                        SongListHeaderButton {
                            objectName: "shuffleAll"
                            text: L10n.text.shuffle
                            onClicked: head.owner.controller.playAll(true)
                        }
                        SongListHeaderButton {
                            objectName: "sortButton"
                            visible: head.owner.controller ? head.owner.controller.offersModifiedSorts : false
                            iconName: "sort"
                            onClicked: head.owner.openSortDialog()
                        }
                    }
                }
            }

            Row {
                objectName: "columnHeader"
                width: parent.width
                height: 50
                opacity: head.owner.hideOthers ? 0 : 1
                readonly property real flexWidth: width - 60 - 10 - 60 - 80
                                                  - (head.owner.showsPlayCount ? 50 : 0)

                Text {
                    width: 60; height: 50
                    text: "#"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: ColorManager.textColor.value
                }
                SongListSortCell {
                    objectName: "titleSortCell"
                    width: parent.flexWidth * 4 / 7
                    enabled: head.owner.sortable
                    text: {
                        const names = []
                        for (const key of SongSortLabels.titleColumnKeys(head.owner.sortType))
                            names.push(L10n.text[key])
                        return names.join(" & ")
                    }
                    arrow: SongSortLabels.arrowOf(SongSortLabels.Column.title, head.owner.sortType)
                    onClicked: head.owner.controller.cycleColumnSort(SongSortLabels.Column.title)
                }
                Item { width: 10; height: 50 }
                SongListSortCell {
                    objectName: "albumSortCell"
                    width: parent.flexWidth * 3 / 7
                    enabled: head.owner.sortable
                    text: L10n.text.album
                    arrow: SongSortLabels.arrowOf(SongSortLabels.Column.album, head.owner.sortType)
                    onClicked: head.owner.controller.cycleColumnSort(SongSortLabels.Column.album)
                }
                Item {
                    width: 60; height: 50
                    MaterialIcon {
                        anchors.centerIn: parent
                        name: "star_outline"
                        size: 22
                        color: ColorManager.iconColor.value
                    }
                }
                SongListSortCell {
                    objectName: "durationSortCell"
                    width: 80
                    enabled: head.owner.sortable
                    text: L10n.text.duration
                    arrow: SongSortLabels.arrowOf(SongSortLabels.Column.duration, head.owner.sortType)
                    onClicked: head.owner.controller.cycleColumnSort(SongSortLabels.Column.duration)
                }
                Text {
                    objectName: "playCountHeader"
                    visible: head.owner.showsPlayCount
                    width: 50; height: 50
                    text: L10n.text.times
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                    color: ColorManager.textColor.value
                }
            }
        }

        delegate: SongListRow {
            id: songRow
            readonly property SongListPanel owner: ListView.view.parent as SongListPanel
            width: ListView.view.width
            opacity: songRow.owner.hideOthers ? 0 : 1
            controller: songRow.owner.controller
            view: ListView.view as ListView
        }

        footer: Column {
            id: foot
            readonly property SongListPanel owner: ListView.view.parent as SongListPanel
            width: ListView.view.width
            opacity: foot.owner.hideOthers ? 0 : 1
            EmptyState {
                width: parent.width
                title: {
                    L10n.text.local  // follows the language
                    return foot.owner.controller ? foot.owner.controller.emptyTitle : ""
                }
                hint: { L10n.text.local; return foot.owner.controller ? foot.owner.controller.emptyHint : "" }
                offersSourceActions: foot.owner.controller ? foot.owner.controller.offersSourceActions : false
            }
            Item { width: 1; height: 20 }
        }
    }

    readonly property bool showsPlayCount: controller ? controller.showsPlayCount : false

    LoadingSpinner {
        anchors.centerIn: list
        width: 36
        height: 36
        color: ColorManager.iconColor.value
        visible: panel.controller ? panel.controller.isFirstFillPending : true
    }

    Component {
        id: sortDialog
        SongListSortDialog {}
    }
}
