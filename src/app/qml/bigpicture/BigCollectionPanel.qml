import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// The Artists, Albums and Playlists panels: a grid of cover cards (at most 200 wide) that
// opens each one's page. A focused card glides to the middle of the grid.
FocusScope {
    id: panel

    property alias kind: cards.kind
    property real topOffset: 0
    readonly property bool narrow: PageRoutes.isTooNarrow(width)
    readonly property real inset: narrow ? 20 : 40
    property bool filled: false

    function focusFirst() {
        grid.forceActiveFocus()
    }
    // A card took the focus: it glides to the middle of the grid.
    function cardFocused(card: Item, index: int) {
        grid.currentIndex = index
        scroller.centre(card)
    }
    function cardActivated(card: Item, index: int) { cards.activate(index, card) }

    BigCardsModel {
        id: cards
        followRandomOrder: true
    }

    // The first fill waits for the panel's first frame; the spinner shows until then.
    Timer {
        interval: 0
        running: true
        onTriggered: { cards.refill(); panel.filled = true }
    }

    LoadingSpinner {
        anchors.centerIn: parent
        visible: !panel.filled
        color: ColorManager.iconColor.value
    }

    GridView {
        id: grid
        objectName: "bigGrid_" + panel.kind
        anchors.fill: parent
        anchors.leftMargin: panel.inset
        anchors.rightMargin: panel.inset - 20
        visible: panel.filled
        focus: true
        model: cards
        topMargin: panel.topOffset + 75
        bottomMargin: panel.topOffset + 75
        readonly property int columns: Math.max(1, Math.ceil((width) / (200 + 20)))
        readonly property real cardWidth: width / columns - 20
        cellWidth: width / columns
        cellHeight: cardWidth + 30 + 10
        cacheBuffer: 600
        keyNavigationEnabled: true
        highlightFollowsCurrentItem: false
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        BigCenterScroller {
            id: scroller
            flickable: grid
            duration: 150
        }

        // A focus scope, so that the focus it gets as the current cell passes to its card.
        delegate: FocusScope {
            id: cell
            required property int index
            required property var picture
            required property string name
            required property string heroTag
            // The panel around the grid (its direct child).
            readonly property BigCollectionPanel owner: GridView.view.parent as BigCollectionPanel
            width: (GridView.view as GridView).cellWidth
            height: (GridView.view as GridView).cellHeight
            focus: GridView.isCurrentItem
            BigCard {
                id: cellCard
                objectName: "bigCard_" + cell.owner.kind + "_" + cell.index
                focus: true
                coverSize: cell.width - 20
                captionHeight: 30
                picture: cell.picture
                name: cell.name
                heroTag: cell.heroTag
                onFocusGained: cell.owner.cardFocused(cellCard, cell.index)
                onActivated: cell.owner.cardActivated(cellCard, cell.index)
            }
        }
    }
}
