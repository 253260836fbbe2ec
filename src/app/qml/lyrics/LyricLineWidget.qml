// One item of the lyric list: a spacer above or below the lines, or a line with its
// translations, drawn active (full colour, scaled up, word fill when word-timed) or not.
// It follows the list's wave, and a tap seeks to the line.
import QtQuick
import Vestrel

Item {
    id: item

    required property int index
    required property int kind
    required property int lineIndex
    required property string lineText
    required property var translations
    required property int lineAlign
    required property bool active
    required property bool karaoke
    property LyricsListViewState listState
    property color foregroundColor
    property color highlightColor

    readonly property bool isLine: kind === LyricsListModel.Line
    readonly property var metrics: {
        listState.fontSizeOffset; listState.large
        return listState.metrics(Window.width, Window.height)
    }
    readonly property var side: {
        listState.large
        return listState.alignment(lineAlign)
    }
    readonly property color dimColor: Qt.rgba(foregroundColor.r, foregroundColor.g, foregroundColor.b, 128 / 255)

    objectName: isLine ? "lyricLine:" + lineIndex : ""
    height: kind === LyricsListModel.TopSpacer ? listState.topSpacerHeight
          : kind === LyricsListModel.BottomSpacer ? listState.bottomSpacerHeight
          : column.implicitHeight + 2 * metrics.paddingVertical

    Item {
        id: content
        anchors.fill: parent
        visible: item.isLine
        transform: Translate {
            y: item.listState.wave.revision, item.listState.wave.lagFor(item.index)
        }

        Rectangle {
            id: ink
            anchors.fill: parent
            radius: 10
            color: item.foregroundColor
            opacity: tap.pressed ? 0.12 : hover.hovered ? 0.06 : 0
            Behavior on opacity { NumberAnimation { duration: 150 } }
        }

        Column {
            id: column
            x: item.metrics.paddingLeft
            y: item.metrics.paddingVertical
            width: item.width - item.metrics.paddingLeft - item.metrics.paddingRight
            transformOrigin: item.side.scaleOrigin
            scale: item.active ? 1.05 : 0.95
            Behavior on scale { NumberAnimation { duration: 300 } }

            Loader {
                width: parent.width
                active: item.isLine && item.karaoke
                visible: active
                sourceComponent: KaraokeText {
                    listState: item.listState
                    lineIndex: item.lineIndex
                    fontSize: item.metrics.fontSize
                    fontWeight: item.listState.fontWeight
                    maxWidth: column.width
                    textAlignment: item.side.textAlignment
                    highlightColor: item.highlightColor
                }
            }
            Text {
                objectName: "lyricText"
                width: parent.width
                visible: item.isLine && !item.karaoke
                text: item.lineText
                wrapMode: Text.Wrap
                horizontalAlignment: item.side.textAlignment
                font.pixelSize: Math.round(item.metrics.fontSize)
                font.weight: item.listState.fontWeight
                color: item.active ? item.foregroundColor : item.dimColor
            }
            Repeater {
                model: item.isLine ? item.translations : []
                Text {
                    required property string modelData
                    width: column.width
                    text: modelData
                    wrapMode: Text.Wrap
                    horizontalAlignment: item.side.textAlignment
                    font.pixelSize: Math.round(item.metrics.translationFontSize)
                    font.weight: item.listState.fontWeight
                    color: item.dimColor
                }
            }
        }

        HoverHandler {
            id: hover
            enabled: item.isLine
            cursorShape: Qt.PointingHandCursor
        }
        TapHandler {
            id: tap
            enabled: item.isLine
            onTapped: item.listState.seekToLine(item.lineIndex)
        }
    }
}
