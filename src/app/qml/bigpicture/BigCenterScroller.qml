import QtQuick

// Scrolls `flickable` so that a focused item comes to the middle of its viewport plus
// `extra` (or the shift given), clamped to the scroll range, in `duration` ms with an ease-out curve. A later
// call starts from where the last one left the list.
NumberAnimation {
    id: scroller

    property Flickable flickable
    property bool horizontal: false
    property real extra: 0

    target: flickable
    property: horizontal ? "contentX" : "contentY"
    duration: 250
    easing.type: Easing.OutCubic

    // `shift` replaces `extra` for this call when given.
    function centre(item, shift) {
        if (!flickable || !item)
            return
        const extra = shift === undefined ? scroller.extra : shift
        const f = flickable
        const pos = item.mapToItem(f.contentItem, 0, 0)
        let target, low, high
        if (horizontal) {
            target = pos.x + item.width / 2 - f.width / 2 + extra
            low = f.originX - f.leftMargin
            high = f.originX + f.contentWidth + f.rightMargin - f.width
        } else {
            target = pos.y + item.height / 2 - f.height / 2 + extra
            low = f.originY - f.topMargin
            high = f.originY + f.contentHeight + f.bottomMargin - f.height
        }
        target = Math.max(low, Math.min(Math.max(low, high), target))
        stop()
        to = target
        start()
    }
}
