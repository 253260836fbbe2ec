// One item of the lyric list: a spacer above or below the lines, or a line with its
// translations, drawn active (full colour, scaled up, word fill when word-timed) or not.
// It follows the list's wave, and a tap seeks to the line.
import QtQuick
import Vestrel

Item {
    id: lineItem

    required property int index
    required property int kind
    required property int lineIndex
    required property string lineText
    required property var translations
    required property int lineAlign
    required property bool active
    required property bool karaoke
    property LyricsListViewController listState
    property color foregroundColor
    property color highlightColor

    readonly property bool isLine: kind === LyricsListModel.Line
    // The layout flag and the font offset are arguments: a line opened before the page takes
    // its large layout follows the flag when it arrives.
    readonly property var metrics: listState.metrics(Window.width, Window.height, listState.large,
                                                     listState.fontSizeOffset)
    readonly property var side: listState.alignment(lineAlign, listState.large)
    readonly property color dimColor: Qt.rgba(foregroundColor.r, foregroundColor.g, foregroundColor.b, 128 / 255)

    objectName: isLine ? "lyricLine:" + lineIndex : ""
    height: kind === LyricsListModel.TopSpacer ? listState.topSpacerHeight
          : kind === LyricsListModel.BottomSpacer ? listState.bottomSpacerHeight
          : column.implicitHeight + 2 * metrics.paddingVertical

    Item {
        id: content
        anchors.fill: parent
        visible: lineItem.isLine
        transform: Translate {
            y: lineItem.listState.wave.revision, lineItem.listState.wave.lagFor(lineItem.index)
        }

        Rectangle {
            id: ink
            anchors.fill: parent
            radius: 10
            color: lineItem.foregroundColor
            opacity: tap.pressed ? 0.12 : hover.hovered ? 0.06 : 0
            Behavior on opacity { NumberAnimation { duration: 150 } }
        }

        Column {
            id: column
            x: lineItem.metrics.paddingLeft
            y: lineItem.metrics.paddingVertical
            width: lineItem.width - lineItem.metrics.paddingLeft - lineItem.metrics.paddingRight
            transformOrigin: lineItem.side.scaleOrigin
            scale: lineItem.active ? 1.05 : 0.95
            Behavior on scale { NumberAnimation { duration: 300 } }

            KaraokeSlot {
                width: parent.width
                active: lineItem.isLine && lineItem.karaoke
                visible: active
                listState: lineItem.listState
                lineIndex: lineItem.lineIndex
                fontSize: lineItem.metrics.fontSize
                fontWeight: lineItem.listState.fontWeight
                maxWidth: column.width
                textAlignment: lineItem.side.textAlignment
                highlightColor: lineItem.highlightColor
            }
            Text {
                objectName: "lyricText"
                width: parent.width
                visible: lineItem.isLine && !lineItem.karaoke
                text: lineItem.lineText
                wrapMode: Text.Wrap
                horizontalAlignment: lineItem.side.textAlignment
                font.pixelSize: Math.round(lineItem.metrics.fontSize)
                font.weight: lineItem.listState.fontWeight
                color: lineItem.active ? lineItem.foregroundColor : lineItem.dimColor
            }
            // The translations, one paragraph each.
            Text {
                width: parent.width
                visible: lineItem.isLine && lineItem.translations.length > 0
                text: visible ? lineItem.translations.join("\n") : ""
                wrapMode: Text.Wrap
                horizontalAlignment: lineItem.side.textAlignment
                font.pixelSize: Math.round(lineItem.metrics.translationFontSize)
                font.weight: lineItem.listState.fontWeight
                color: lineItem.dimColor
            }
        }

        HoverHandler {
            id: hover
            enabled: lineItem.isLine
            cursorShape: Qt.PointingHandCursor
        }
        TapHandler {
            id: tap
            enabled: lineItem.isLine
            onTapped: lineItem.listState.seekToLine(lineItem.lineIndex)
        }
    }
}
