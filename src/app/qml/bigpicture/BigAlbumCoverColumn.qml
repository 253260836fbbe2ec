import QtQuick
import Vestrel

// The album page's cover column for a size: the cover, the name, the year when there is
// one, the source, and shuffle, play and select.
Column {
    id: column

    property real size: 300
    property BigDetail detail
    readonly property color textColor: ColorManager.textColor.value

    width: size
    spacing: 0
    Item { width: 1; height: 120 }
    CoverArt {
        objectName: "heroCover"
        size: column.size
        radius: column.size * 0.05
        picture: column.detail.picture
    }
    Item { width: 1; height: 10 }
    Text {
        objectName: "bigPageTitle"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: column.detail.title
        color: column.textColor
        font.pixelSize: 20
        font.bold: true
        elide: Text.ElideRight
    }
    Text {
        objectName: "bigPageYear"
        width: parent.width
        visible: column.detail.yearText !== ""
        horizontalAlignment: Text.AlignHCenter
        text: column.detail.yearText
        color: column.textColor
        font.pixelSize: 15
    }
    Item { width: 1; height: 10 }
    Text {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: column.detail.sourceText
        color: Qt.rgba(column.textColor.r, column.textColor.g, column.textColor.b, 0.75)
        font.pixelSize: 15
    }
    Item { width: 1; height: 10 }
    BigPageButtons {
        anchors.horizontalCenter: parent.horizontalCenter
        playSize: 50
        onShuffle: column.detail.play(true)
        onPlay: column.detail.play(false)
        onSelect: column.detail.select()
    }
}
