import QtQuick
import Vestrel

// One column of a song row: up to three songs. A double click (or Enter) plays the row's
// songs from that one; the more button opens its options.
Column {
    id: column

    required property var modelData
    property HomeController controller
    property int songRow: 0
    property bool narrow: false

    width: 300

    Repeater {
        model: column.modelData.songs

        Item {
            id: entry
            required property var modelData
            objectName: "homeSong"
            width: parent ? parent.width : 0
            height: 60
            activeFocusOnTab: true

            function play() { column.controller.playSong(column.songRow, modelData.index) }

            Keys.onReturnPressed: play()
            Gamepad.onActivated: play()

            // Below the more button, which takes its own clicks.
            MouseArea {
                anchors.fill: parent
                onDoubleClicked: entry.play()
            }

            Rectangle {
                anchors.fill: parent
                anchors.topMargin: 4
                anchors.bottomMargin: 4
                radius: 10
                color: hover.hovered || entry.activeFocus ? Qt.rgba(ColorManager.textColor.value.r,
                                                                     ColorManager.textColor.value.g,
                                                                     ColorManager.textColor.value.b, 0.08)
                                                         : "transparent"

                CoverArt {
                    id: cover
                    x: 5
                    anchors.verticalCenter: parent.verticalCenter
                    size: 50
                    radius: 5
                    picture: entry.modelData.picture
                }

                Column {
                    anchors.left: cover.right
                    anchors.leftMargin: 10
                    anchors.right: more.left
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        objectName: "homeSongTitle"
                        width: parent.width
                        text: entry.modelData.title
                        color: ColorManager.textColor.value
                        font.pixelSize: 15
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        width: parent.width
                        text: entry.modelData.subtitle
                        color: ColorManager.textColor.value
                        opacity: 0.7
                        font.pixelSize: 12
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }

                IconToolButton {
                    id: more
                    objectName: "homeSongMore"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "more_vert"
                    iconSize: 20
                    activeFocusOnTab: false
                    onClicked: column.controller.showSongOptions(more, column.songRow, entry.modelData.index,
                                                                 !column.narrow)
                }
            }

            HoverHandler {
                id: hover
            }
        }
    }
}
