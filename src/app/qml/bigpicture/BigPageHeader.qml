import QtQuick
import Vestrel

// The head of the artist, folder and playlist pages: the name in 24 bold with shuffle,
// play and select for all the page's songs, a divider and the count line.
Column {
    id: head

    property BigDetail detail
    readonly property color textColor: ColorManager.textColor.value

    spacing: 0
    Row {
        width: parent.width
        height: 56
        Text {
            objectName: "bigPageTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - buttons.width
            text: head.detail.title
            color: head.textColor
            font.pixelSize: 24
            font.bold: true
            elide: Text.ElideRight
        }
        BigPageButtons {
            id: buttons
            anchors.verticalCenter: parent.verticalCenter
            onShuffle: head.detail.play(true)
            onPlay: head.detail.play(false)
            onSelect: head.detail.select()
        }
    }
    Divider {
        width: parent.width
    }
    Text {
        objectName: "bigPageCount"
        topPadding: 6
        text: head.detail.countText
        color: Qt.rgba(head.textColor.r, head.textColor.g, head.textColor.b, 0.75)
        font.pixelSize: 15
    }
    Item { width: 1; height: 10 }
}
