import QtQuick
import Vestrel

// The playing song's title in bold over "artist - album" at size 12, both cut with an
// ellipsis, in the mini player's foreground colour.
Column {
    id: texts
    property TransportController song
    property int alignment: Text.AlignLeft

    spacing: 2

    Text {
        objectName: "miniTitle"
        width: parent.width
        text: texts.song ? texts.song.title : ""
        color: ColorManager.miniViewForegroundColor.value
        font.pixelSize: 15
        font.bold: true
        elide: Text.ElideRight
        horizontalAlignment: parent.alignment
    }
    Text {
        objectName: "miniSubtitle"
        width: parent.width
        text: texts.song ? texts.song.subtitle : ""
        color: ColorManager.miniViewForegroundColor.value
        font.pixelSize: 12
        elide: Text.ElideRight
        horizontalAlignment: parent.alignment
    }
}
