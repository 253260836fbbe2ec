import QtQuick
import Vestrel

// A control the lyrics pages take from the transport screens by its type name
// (PlayOrPauseButton, SeekBar, MarqueeText, ...), given `values` (set again whenever they
// change; `fontSize` and `bold` go to its font). Until that type exists a plain stand-in of the same role shows.
Loader {
    id: slot

    property LyricsPageActions actions
    property string typeName
    property var values: ({})
    property color color: ColorManager.lyricsPageForegroundColor.value

    readonly property var named: actions ? actions.componentOf(typeName) : null
    readonly property var engine: actions ? actions.engine : null

    sourceComponent: named ? named : standIn
    onLoaded: apply()
    onValuesChanged: apply()

    function apply() {
        if (!item)
            return
        for (const key in values) {
            if (key in item)
                item[key] = values[key]
            // Text sizes go to the font of a type that has one.
            else if (key === "fontSize" && "font" in item)
                item.font.pixelSize = values[key]
            else if (key === "bold" && "font" in item)
                item.font.bold = values[key]
        }
    }

    Component {
        id: standIn
        Item {
            implicitWidth: slot.typeName === "SeekBar" || slot.typeName === "VolumeBar"
                           || slot.typeName === "MarqueeText" || button.iconName === ""
                           ? 0 : (slot.values.iconSize || 25) + 8
            implicitHeight: slot.typeName === "MarqueeText" ? marquee.implicitHeight
                          : slot.typeName === "SeekBar" ? (slot.values.height || 20)
                          : slot.typeName === "VolumeBar" ? 10 : implicitWidth

            Text {
                id: marquee
                visible: slot.typeName === "MarqueeText"
                anchors.fill: parent
                text: slot.values.text || ""
                color: slot.values.color || slot.color
                font.pixelSize: slot.values.fontSize || 14
                font.bold: slot.values.bold === true
                horizontalAlignment: slot.values.horizontalAlignment !== undefined
                                     ? slot.values.horizontalAlignment : Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }

            // The seek bar's and volume bar's track and filled part.
            Rectangle {
                id: track
                visible: slot.typeName === "SeekBar" || slot.typeName === "VolumeBar"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 4
                radius: 2
                color: Qt.rgba(slot.color.r, slot.color.g, slot.color.b, 0.25)
                Rectangle {
                    height: parent.height
                    radius: 2
                    color: slot.color
                    width: parent.width * Math.max(0, Math.min(1, slot.typeName === "VolumeBar"
                        ? (slot.engine ? slot.engine.volume : 0)
                        : (slot.engine && slot.engine.duration > 0 ? slot.engine.position / slot.engine.duration : 0)))
                }
            }

            IconToolButton {
                id: button
                visible: !marquee.visible && !track.visible && iconName !== ""
                anchors.centerIn: parent
                iconSize: slot.values.iconSize || 25
                iconColor: slot.values.iconColor || slot.color
                iconName: ({
                    "PlayOrPauseButton": slot.engine && slot.engine.playing ? "pause" : "play_arrow",
                    "Skip2PreviousButton": "skip_previous",
                    "Skip2NextButton": "skip_next",
                    "PlayModeButton": "repeat",
                    "ShowPlayQueueButton": "queue_music",
                    "FavoriteButton": "favorite_border",
                    "Speaker": "volume_up",
                    "SleepTimerButton": "timer"
                })[slot.typeName] || ""
                onClicked: {
                    if (!slot.engine)
                        return
                    switch (slot.typeName) {
                    case "PlayOrPauseButton": slot.engine.togglePlay(); break
                    case "Skip2PreviousButton": slot.engine.skipPrevious(); break
                    case "Skip2NextButton": slot.engine.skipNext(); break
                    }
                }
            }
        }
    }
}
