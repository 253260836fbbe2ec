// The active line of word-timed lyrics, each word filled from left to right while it is
// sung: a half-transparent copy of the word with the solid copy cut at its progress.
import QtQuick
import Vestrel

Item {
    id: karaoke

    property alias listState: words.listState
    property alias lineIndex: words.lineIndex
    property alias fontSize: words.fontSize
    property alias fontWeight: words.fontWeight
    property alias maxWidth: words.maxWidth
    property alias textAlignment: words.textAlignment
    property color highlightColor
    readonly property color dimColor: Qt.rgba(highlightColor.r, highlightColor.g, highlightColor.b, 128 / 255)
    readonly property alias words: words

    implicitWidth: words.contentWidth
    implicitHeight: words.contentHeight

    KaraokeTextController {
        id: words
        fontFamily: probe.font.family
    }
    Text { id: probe; visible: false }

    // Frames only while a word is being filled: a paused song and a fully sung line draw
    // nothing.
    FrameAnimation {
        running: words.playing && words.filling
        onTriggered: words.advance()
    }

    Repeater {
        model: words.tokens
        Item {
            id: token
            required property var modelData
            required property int index
            readonly property KaraokeText owner: parent as KaraokeText
            readonly property KaraokeTextController words: owner ? owner.words : null
            readonly property real progress: words ? words.progressAt(index, words.position) : 0
            x: modelData.x
            y: modelData.y
            width: modelData.width
            height: words ? words.rowHeight : 0

            Text {
                text: token.modelData.text
                font.pixelSize: Math.max(1, Math.round(token.words ? token.words.fontSize : 1))
                font.weight: token.words ? token.words.fontWeight : Font.Normal
                color: token.owner ? token.owner.dimColor : "transparent"
            }
            Item {
                objectName: "karaokeFill"
                width: token.width * Math.min(1, Math.max(0, token.progress))
                height: token.height
                clip: true
                Text {
                    text: token.modelData.text
                    font.pixelSize: Math.max(1, Math.round(token.words ? token.words.fontSize : 1))
                    font.weight: token.words ? token.words.fontWeight : Font.Normal
                    color: token.owner ? token.owner.highlightColor : "transparent"
                }
            }
        }
    }
}
