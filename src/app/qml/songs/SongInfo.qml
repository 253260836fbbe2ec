import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// The song information dialog: the cover with format, bitrate and sample rate, the tags,
// the path and the embedded lyrics of one song, read-only. The arrow keys and gamepad
// scroll intents move the list by one step.
FocusScope {
    id: root
    objectName: "songInfo"

    property DialogRequest dialog
    property var song

    readonly property size bodySize: info.dialogSize(Window.width, Window.height)
    readonly property bool small: info.isSmallWindow(Window.width, Window.height)
    readonly property color textColor: DialogColors.textColor

    implicitWidth: bodySize.width
    implicitHeight: bodySize.height

    SongInfoController {
        id: info
        song: root.song
    }

    // One step of the list in `direction` ("up", "down", "left", "right").
    function scroll(direction) {
        if (!list.visible)
            return
        scrollAnimation.stop()
        scrollAnimation.to = info.scrollTarget(list.contentY, direction, list.originY,
                                                             list.originY + list.contentHeight - list.height)
        scrollAnimation.start()
    }

    component Divider: Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: Qt.rgba(DialogColors.textColor.r, DialogColors.textColor.g, DialogColors.textColor.b, 0.15)
    }
    component InfoText: Text {
        width: parent ? parent.width : 0
        color: DialogColors.textColor
        font.pixelSize: 14
        wrapMode: Text.WrapAnywhere
    }

    // One technical value beside the cover: its label above it, both centred unless the
    // window is small; a divider above all but the first.
    component TechnicalEntry: Column {
        id: entry
        property string name
        property string label
        property string value
        property bool small: false
        property bool first: false
        width: parent ? parent.width : 0
        spacing: 4
        Divider { visible: !entry.first }
        InfoText {
            text: entry.label + ":"
            font.bold: true
            horizontalAlignment: entry.small ? Text.AlignLeft : Text.AlignHCenter
        }
        InfoText {
            objectName: "info:" + entry.name
            text: entry.value
            horizontalAlignment: entry.small ? Text.AlignLeft : Text.AlignHCenter
        }
    }

    Text {
        id: title
        objectName: "dialogTitle"
        x: 20
        y: 16
        width: root.width - 40
        text: L10n.text.songInfo
        color: root.textColor
        font.pixelSize: 20
        font.bold: true
    }
    Divider {
        id: titleDivider
        x: 20
        width: root.width - 40
        anchors.top: title.bottom
        anchors.topMargin: 10
    }

    Flickable {
        id: list
        objectName: "songInfoList"
        x: 20
        width: root.width - 40
        anchors.top: titleDivider.bottom
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        contentHeight: rows.height
        clip: true
        focus: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        Component.onCompleted: forceActiveFocus()

        Keys.onUpPressed: root.scroll("up")
        Keys.onDownPressed: root.scroll("down")
        Gamepad.onIntentReceived: event => {
            const directions = {}
            directions[Gamepad.ScrollUp] = "up"
            directions[Gamepad.ScrollDown] = "down"
            directions[Gamepad.ScrollLeft] = "left"
            directions[Gamepad.ScrollRight] = "right"
            if (directions[event.intent] !== undefined) {
                root.scroll(directions[event.intent])
                event.accepted = true
            }
        }

        NumberAnimation {
            id: scrollAnimation
            target: list
            property: "contentY"
            duration: info.scrollMs
            easing.type: Easing.OutCubic
        }

        Column {
            id: rows
            width: list.width
            spacing: 8
            topPadding: 12
            bottomPadding: 8

            Row {
                width: parent.width
                spacing: 14
                CoverArt {
                    id: cover
                    size: info.coverSize(Window.width, Window.height)
                    radius: 10
                    picture: info.picture
                    anchors.verticalCenter: parent.verticalCenter
                }
                Column {
                    id: technical
                    width: parent.width - cover.width - parent.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    TechnicalEntry {
                        name: "format"; label: L10n.text.format; value: info.format
                        small: root.small; first: true
                    }
                    TechnicalEntry {
                        name: "bitrate"; label: L10n.text.bitrate; value: info.bitrate
                        small: root.small
                    }
                    TechnicalEntry {
                        name: "sampleRate"; label: L10n.text.sampleRate; value: info.sampleRate
                        small: root.small
                    }
                }
            }

            Repeater {
                model: info.rows
                Column {
                    id: tagRow
                    required property var modelData
                    width: parent ? parent.width : 0
                    spacing: 8
                    Divider {}
                    InfoText {
                        objectName: "info:" + tagRow.modelData.key
                        text: L10n.text[tagRow.modelData.key] + ": " + tagRow.modelData.value
                    }
                }
            }

            Repeater {
                model: [
                    { label: L10n.text.path, value: info.path, name: "path" },
                    { label: L10n.text.lyrics, value: info.lyrics, name: "lyrics" }
                ]
                Column {
                    id: longRow
                    required property var modelData
                    width: parent ? parent.width : 0
                    spacing: 6
                    Divider {}
                    InfoText { text: longRow.modelData.label + ":"; font.bold: true }
                    InfoText {
                        objectName: "info:" + longRow.modelData.name
                        text: longRow.modelData.value
                        wrapMode: longRow.modelData.name === "path" ? Text.WrapAnywhere : Text.Wrap
                        lineHeight: longRow.modelData.name === "lyrics" ? 1.2 : 1
                    }
                }
            }
        }
    }
}
