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
    LyricsMarquee {
        objectName: "lyricsPageTitle"
        anchors.horizontalCenter: parent.horizontalCenter
        width: info.blockWidth - 30
        height: 36
        text: info.actions ? info.actions.title : ""
        pixelSize: 20
        bold: true
        color: ColorManager.lyricsPageHighlightTextColor.value
    }
    LyricsMarquee {
        objectName: "lyricsPageArtist"
        anchors.horizontalCenter: parent.horizontalCenter
        width: info.blockWidth - 30
        height: 28
        text: info.actions ? info.actions.artistLine : ""
    }
    Item { width: 1; height: 0.01 * info.contentHeight }
}
