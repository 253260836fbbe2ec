import QtQuick
import Vestrel

// The word fill of an active word-timed line (KaraokeText), made only while the slot is
// active; the fill takes the line's look from the slot.
Loader {
    id: slot

    property LyricsListViewController listState
    property int lineIndex: -1
    property real fontSize
    property int fontWeight
    property real maxWidth
    property int textAlignment
    property color highlightColor

    sourceComponent: KaraokeText {
        readonly property KaraokeSlot owner: parent as KaraokeSlot
        listState: owner ? owner.listState : null
        lineIndex: owner ? owner.lineIndex : -1
        fontSize: owner ? owner.fontSize : 0
        fontWeight: owner ? owner.fontWeight : Font.Normal
        maxWidth: owner ? owner.maxWidth : 0
        textAlignment: owner ? owner.textAlignment : Text.AlignLeft
        highlightColor: owner ? owner.highlightColor : "transparent"
    }
}
