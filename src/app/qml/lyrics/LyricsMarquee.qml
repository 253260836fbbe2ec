import QtQuick
import Vestrel

// A marquee line of the lyrics pages, centred in its box (or left-aligned) while it fits.
Item {
    id: line

    property string text
    property color color: ColorManager.lyricsPageForegroundColor.value
    property real pixelSize: 14
    property bool bold: false
    property bool centred: true

    implicitHeight: marquee.implicitHeight

    TextMetrics {
        id: metrics
        text: line.text
        font.pixelSize: line.pixelSize
        font.bold: line.bold
    }

    MarqueeText {
        id: marquee
        objectName: "lyricsPageMarquee"
        anchors.verticalCenter: parent.verticalCenter
        x: line.centred ? (line.width - width) / 2 : 0
        width: Math.min(line.width, Math.ceil(metrics.advanceWidth) + 1)
        height: line.height
        text: line.text
        color: line.color
        font.pixelSize: line.pixelSize
        font.bold: line.bold
    }
}
