import QtQuick
import Vestrel

// One titled row of the home panel: a horizontal list of cover cards from `kind`. A row
// without cards is not shown. A focused card glides to the middle of its row, and the row
// to the middle of the page.
FocusScope {
    id: homeRow

    property string kind
    property string title
    property real coverSize: 200
    property real inset: 40
    property BigCenterScroller pageScroller
    // Opens the matching panel of the strip (the title's arrow button).
    signal openPanel()

    readonly property real rowHeight: (coverSize + (cards.isSongRow ? 50 : 30)) * 1.15
    readonly property alias count: cards.count

    visible: cards.count > 0
    height: visible ? titleLine.height + rowHeight : 0
    width: parent ? parent.width : 0

    // A card took the focus: both glide together, the card half a card past the row's middle,
    // the row half its height past the page's middle (clamped at the ends).
    function cardFocused(card: Item, index: int) {
        list.currentIndex = index
        rowScroller.centre(card, card.width / 2)
        if (homeRow.pageScroller)
            homeRow.pageScroller.centre(list, list.height / 2)
    }
    function cardActivated(card: Item, index: int) { cards.activate(index, card) }

    BigCardsModel {
        id: cards
        kind: homeRow.kind
    }

    Row {
        id: titleLine
        x: homeRow.inset
        height: 48
        spacing: 8
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: homeRow.title
            color: ColorManager.textColor.value
            font.pixelSize: 22
            font.bold: true
        }
        BigIconButton {
            anchors.verticalCenter: parent.verticalCenter
            iconName: "arrow_forward"
            iconSize: 22
            onClicked: homeRow.openPanel()
        }
    }

    ListView {
        id: list
        objectName: "bigHomeRow_" + homeRow.kind
        y: titleLine.height
        width: parent.width
        height: homeRow.rowHeight
        orientation: ListView.Horizontal
        focus: true
        model: cards
        spacing: homeRow.coverSize / 10
        leftMargin: homeRow.inset
        rightMargin: homeRow.inset
        cacheBuffer: 2000
        keyNavigationEnabled: true
        highlightFollowsCurrentItem: false
        boundsBehavior: Flickable.StopAtBounds

        BigCenterScroller {
            id: rowScroller
            flickable: list
            horizontal: true
            duration: 150
        }

        delegate: BigCard {
            id: homeCard
            required property int index
            required picture
            required name
            required subtitle
            required heroTag
            // The row around the list (its direct child).
            readonly property BigHomeRow owner: ListView.view.parent as BigHomeRow
            objectName: "bigCard_" + homeCard.owner.kind + "_" + homeCard.index
            coverSize: homeCard.owner.coverSize
            topGap: homeCard.owner.rowHeight / 20
            captionHeight: homeCard.owner.rowHeight - homeCard.owner.rowHeight / 20 - homeCard.owner.coverSize
            focus: ListView.isCurrentItem
            onFocusGained: homeCard.owner.cardFocused(homeCard, homeCard.index)
            onActivated: homeCard.owner.cardActivated(homeCard, homeCard.index)
        }
    }
}
