import QtQuick
import Vestrel

// One focusable song row of the big-picture lists: a counter cell (the sound wave on the
// playing song), the cover, the texts and the duration. In a narrow window the texts stack
// as the title over "artist-album". Activating it runs `activated`.
Item {
    id: row

    property bool narrow: false
    property real counterWidth: 60
    property string counterText: ""
    property bool isCurrent: false
    property bool playing: false
    property var picture: undefined
    property real coverSize: 60
    property real coverRadius: 6
    property real gap: 10
    property string title: ""
    property string artist: ""
    property string album: ""
    property bool showAlbum: true
    property string durationText: ""
    // A column after the duration (the play count); empty for none.
    property string trailingText: ""
    property real rightInset: 20

    signal activated()
    signal focusGained()

    activeFocusOnTab: true
    onActiveFocusChanged: if (activeFocus) focusGained()
    Keys.onReturnPressed: activated()
    Keys.onEnterPressed: activated()
    Keys.onSpacePressed: (event) => { if (!event.isAutoRepeat) activated() }
    Gamepad.onActivated: activated()

    readonly property color textColor: ColorManager.textColor.value

    Rectangle {
        anchors.fill: parent
        anchors.rightMargin: row.rightInset
        radius: 15
        color: row.activeFocus ? Qt.rgba(row.textColor.r, row.textColor.g, row.textColor.b, 0.14)
                               : (mouse.containsMouse ? Qt.rgba(row.textColor.r, row.textColor.g, row.textColor.b, 0.07)
                                                      : "transparent")
        border.width: row.activeFocus ? 2 : 0
        border.color: Qt.rgba(row.textColor.r, row.textColor.g, row.textColor.b, 0.5)
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: { row.forceActiveFocus(); row.activated() }
    }

    Row {
        id: line
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.rightMargin: row.rightInset + 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0

        Item {
            width: row.counterWidth
            height: row.height
            BigSoundWave {
                anchors.centerIn: parent
                visible: row.isCurrent
                playing: row.playing
            }
            Text {
                anchors.centerIn: parent
                visible: !row.isCurrent
                text: row.counterText
                color: row.textColor
                font.pixelSize: 16
            }
        }
        CoverArt {
            anchors.verticalCenter: parent.verticalCenter
            size: row.coverSize
            radius: row.coverRadius
            picture: row.picture
        }
        Item { width: row.gap; height: 1 }

        Item {
            id: texts
            readonly property int columns: row.narrow ? 1 : (row.showAlbum ? 3 : 2)
            readonly property real free: line.width - row.counterWidth - row.coverSize - row.gap
                                         - duration.width - row.gap - trailing.width
            width: Math.max(0, free)
            height: row.height

            Column {
                visible: row.narrow
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                Text {
                    width: parent.width
                    text: row.title
                    color: row.textColor
                    font.pixelSize: 16
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    text: row.artist + "-" + row.album
                    color: Qt.rgba(row.textColor.r, row.textColor.g, row.textColor.b, 0.7)
                    font.pixelSize: 13
                    elide: Text.ElideRight
                }
            }
            Row {
                visible: !row.narrow
                anchors.verticalCenter: parent.verticalCenter
                // Title, artist and, where shown, album in equal columns.
                Text {
                    width: texts.width / texts.columns
                    rightPadding: row.gap
                    text: row.title
                    color: row.textColor
                    font.pixelSize: 18
                    font.bold: true
                    elide: Text.ElideRight
                }
                Text {
                    width: texts.width / texts.columns
                    rightPadding: row.gap
                    text: row.artist
                    color: Qt.rgba(row.textColor.r, row.textColor.g, row.textColor.b, 0.75)
                    font.pixelSize: 16
                    elide: Text.ElideRight
                }
                Text {
                    visible: row.showAlbum
                    width: texts.width / texts.columns
                    rightPadding: row.gap
                    text: row.album
                    color: Qt.rgba(row.textColor.r, row.textColor.g, row.textColor.b, 0.75)
                    font.pixelSize: 16
                    elide: Text.ElideRight
                }
            }
        }
        Item { width: row.gap; height: 1 }
        Text {
            id: duration
            anchors.verticalCenter: parent.verticalCenter
            text: row.durationText
            color: row.textColor
            font.pixelSize: 16
        }
        Item {
            id: trailing
            width: row.trailingText !== "" ? 60 : 0
            height: row.height
            Text {
                anchors.centerIn: parent
                text: row.trailingText
                color: row.textColor
                font.pixelSize: 16
            }
        }
    }
}
