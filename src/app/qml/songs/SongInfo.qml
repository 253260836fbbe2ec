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
        color: Qt.rgba(root.textColor.r, root.textColor.g, root.textColor.b, 0.15)
    }
    component InfoText: Text {
        width: parent ? parent.width : 0
        color: root.textColor
        font.pixelSize: 14
        wrapMode: Text.WrapAnywhere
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
                    Repeater {
                        model: [
                            { label: L10n.text.format, value: info.format, name: "format" },
                            { label: L10n.text.bitrate, value: info.bitrate, name: "bitrate" },
                            { label: L10n.text.sampleRate, value: info.sampleRate, name: "sampleRate" }
                        ]
                        Column {
                            width: technical.width
                            spacing: 4
                            Divider { visible: index > 0 }
                            InfoText {
                                text: modelData.label + ":"
                                font.bold: true
                                horizontalAlignment: root.small ? Text.AlignLeft : Text.AlignHCenter
                            }
                            InfoText {
                                objectName: "info:" + modelData.name
                                text: modelData.value
                                horizontalAlignment: root.small ? Text.AlignLeft : Text.AlignHCenter
                            }
                        }
                    }
                }
            }

            Repeater {
                model: info.rows
                Column {
                    width: rows.width
                    spacing: 8
                    Divider {}
                    InfoText {
                        objectName: "info:" + modelData.key
                        text: L10n.text[modelData.key] + ": " + modelData.value
                    }
                }
            }

            Repeater {
                model: [
                    { label: L10n.text.path, value: info.path, name: "path" },
                    { label: L10n.text.lyrics, value: info.lyrics, name: "lyrics" }
                ]
                Column {
                    width: rows.width
                    spacing: 6
                    Divider {}
                    InfoText { text: modelData.label + ":"; font.bold: true }
                    InfoText {
                        objectName: "info:" + modelData.name
                        text: modelData.value
                        wrapMode: modelData.name === "path" ? Text.WrapAnywhere : Text.Wrap
                        lineHeight: modelData.name === "lyrics" ? 1.2 : 1
                    }
                }
            }
        }
    }
}
