import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// The adjust sheet of the lyrics page: the lyric font size offset, the current song's
// lyric time offset (100 ms a press) and the lyric font weight.
BottomSheet {
    id: sheet
    objectName: "lyricsAdjustSheet"

    property DialogRequest dialog
    property bool inSheet: true
    property LyricsPageActions actions

    readonly property color foreground: ColorManager.lyricsPageForegroundColor.value

    sheetHeight: 200

    component StepRow: Item {
        id: row
        property string label
        property string value
        property string key
        property color foreground
        signal minus()
        signal plus()
        height: 50
        Text {
            x: 20
            anchors.verticalCenter: parent.verticalCenter
            text: row.label
            color: row.foreground
            font.pixelSize: 15
            font.bold: true
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            IconToolButton {
                objectName: row.key + "Minus"
                iconName: "remove"
                iconColor: row.foreground
                onClicked: row.minus()
            }
            Text {
                objectName: row.key + "Value"
                width: 50
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignHCenter
                text: row.value
                color: row.foreground
                font.pixelSize: 15
                font.bold: true
            }
            IconToolButton {
                objectName: row.key + "Plus"
                iconName: "add"
                iconColor: row.foreground
                onClicked: row.plus()
            }
        }
    }

    Column {
        anchors.fill: parent
        anchors.topMargin: 10

        StepRow {
            width: sheet.width
            foreground: sheet.foreground
            key: "fontSize"
            label: L10n.text.fontSize
            value: sheet.actions ? sheet.actions.fontSizeText : ""
            onMinus: sheet.actions.decreaseFontSize()
            onPlus: sheet.actions.increaseFontSize()
        }
        StepRow {
            width: sheet.width
            foreground: sheet.foreground
            key: "offset"
            label: L10n.text.offset
            value: sheet.actions ? sheet.actions.offsetText : ""
            onMinus: sheet.actions.changeLyricsOffset(-1)
            onPlus: sheet.actions.changeLyricsOffset(1)
        }
        Item {
            width: sheet.width
            height: 50
            Text {
                id: weightLabel
                x: 20
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.text.fontWeight
                color: sheet.foreground
                font.pixelSize: 15
                font.bold: true
            }
            Slider {
                id: weight
                objectName: "fontWeightSlider"
                anchors.left: weightLabel.right
                anchors.leftMargin: 10
                anchors.right: parent.right
                anchors.rightMargin: 5
                anchors.verticalCenter: parent.verticalCenter
                from: 0
                to: 8
                stepSize: 1
                snapMode: Slider.SnapAlways
                value: sheet.actions ? sheet.actions.fontWeightPosition : 6
                onMoved: sheet.actions.setFontWeightPosition(value)

                readonly property bool lightForeground: 0.2126 * sheet.foreground.r + 0.7152 * sheet.foreground.g
                                                        + 0.0722 * sheet.foreground.b > 0.5
                background: Item {
                    x: weight.leftPadding
                    y: weight.topPadding + weight.availableHeight / 2 - 1.5
                    width: weight.availableWidth
                    height: 3
                    Rectangle {
                        anchors.fill: parent
                        radius: 1.5
                        color: Qt.rgba(sheet.foreground.r, sheet.foreground.g, sheet.foreground.b, 0.35)
                    }
                    Rectangle {
                        width: weight.visualPosition * parent.width
                        height: parent.height
                        radius: 1.5
                        color: sheet.foreground
                    }
                    // The nine positions; each mark carries its colour, which follows the
                    // foreground's luminance.
                    Repeater {
                        model: Array.from({ length: 9 }, (_, i) => ({
                            at: i / 8,
                            color: weight.lightForeground ? "black" : "white"
                        }))
                        Rectangle {
                            required property var modelData
                            x: modelData.at * parent.width - 1.5
                            y: 0
                            width: 3
                            height: 3
                            radius: 1.5
                            color: modelData.color
                        }
                    }
                }
                handle: Rectangle {
                    x: weight.leftPadding + weight.visualPosition * weight.availableWidth - 4
                    y: weight.topPadding + weight.availableHeight / 2 - 4
                    width: 8
                    height: 8
                    radius: 4
                    color: sheet.foreground
                }
            }
        }
    }
}
