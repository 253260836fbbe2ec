import QtQuick
import Vestrel

// The texts of a queue row: the title (bold in the highlight colour for the current song)
// over "artist - album", each on one line with an ellipsis.
Column {
    property string title
    property string subtitle
    property bool isCurrent: false

    spacing: 2

    Text {
        objectName: "playQueueRowTitle"
        width: parent.width
        text: parent.title
        color: parent.isCurrent ? ColorManager.specificHighlightTextColor : ColorManager.specificTextColor
        font.pixelSize: 15
        font.weight: parent.isCurrent ? Font.Bold : Font.Normal
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Text {
        width: parent.width
        text: parent.subtitle
        color: ColorManager.specificTextColor
        opacity: 0.8
        font.pixelSize: 12
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
