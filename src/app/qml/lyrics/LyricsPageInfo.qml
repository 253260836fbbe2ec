import QtQuick
import Vestrel

// The title and artist line of the desktop lyrics page for a width `blockWidth`.
Column {
    id: info

    property LyricsPageActions actions
    property real blockWidth
    property real contentHeight

    width: blockWidth

    Item { width: 1; height: 0.01 * info.contentHeight }
    TransportSlot {
        objectName: "lyricsPageTitle"
        anchors.horizontalCenter: parent.horizontalCenter
        width: info.blockWidth - 30
        height: 36
        actions: info.actions
        typeName: "MarqueeText"
        values: ({ text: info.actions ? info.actions.song.title : "", fontSize: 20, bold: true,
                   color: ColorManager.lyricsPageHighlightTextColor.value })
    }
    TransportSlot {
        objectName: "lyricsPageArtist"
        anchors.horizontalCenter: parent.horizontalCenter
        width: info.blockWidth - 30
        height: 28
        actions: info.actions
        typeName: "MarqueeText"
        values: ({ text: info.actions ? info.actions.artistLine : "", fontSize: 14,
                   color: ColorManager.lyricsPageForegroundColor.value })
    }
    Item { width: 1; height: 0.01 * info.contentHeight }
}
