import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Vestrel

// The small always-on-top player: a main area with the playing song's cover and the
// controls laid over it (a compact song tile when the area is low), and an optional panel
// below with the lyrics or the play queue. MiniViewController holds the rules.
Item {
    id: mini
    objectName: "miniView"

    readonly property color foreground: ColorManager.miniViewForegroundColor.value
    readonly property color coverColor: ColorManager.currentCoverArtColor
    readonly property real mainHeight: Math.min(rules.mainHeight, height)
    readonly property bool coverForm: rules.coverForm

    MiniViewController {
        id: rules
    }

    TransportController {
        id: playing
    }

    function relayout() {
        if (width > 0 && height > 0)
            rules.layout(width, height)
    }
    onWidthChanged: Qt.callLater(relayout)
    onHeightChanged: Qt.callLater(relayout)
    Component.onCompleted: relayout()

    // The mini colours once the form is first drawn.
    Connections {
        id: firstFrame
        target: mini.Window.window
        function onFrameSwapped() {
            firstFrame.enabled = false
            rules.firstFrameDrawn()
        }
    }

    // Main area.
    Rectangle {
        id: mainArea
        objectName: "miniMainArea"
        width: parent.width
        height: mini.mainHeight
        color: mini.coverColor
        clip: true
        Behavior on color { ColorAnimation { duration: 200 } }

        HoverHandler {
            onHoveredChanged: hovered ? rules.pointerEntered() : rules.pointerExited()
        }
        // A pan anywhere on the area moves the window.
        MouseArea {
            anchors.fill: parent
            onPositionChanged: if (pressed && !rules.dragging) rules.startDrag()
        }

        // Cover form.
        Item {
            anchors.fill: parent
            visible: mini.coverForm

            CoverArt {
                objectName: "miniCover"
                anchors.fill: parent
                radius: 0
                resize: true
                picture: playing.picture
                iconColor: mini.foreground
            }
            Rectangle {
                width: parent.width
                height: 100
                visible: rules.overlayShown || rules.displayBottom
                gradient: Gradient {
                    GradientStop { position: 0; color: mini.coverColor }
                    GradientStop { position: 1; color: Qt.rgba(mini.coverColor.r, mini.coverColor.g, mini.coverColor.b, 0) }
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 250
                visible: rules.overlayShown || rules.displayBottom
                gradient: Gradient {
                    GradientStop { position: 0; color: Qt.rgba(mini.coverColor.r, mini.coverColor.g, mini.coverColor.b, 0) }
                    GradientStop { position: 1; color: mini.coverColor }
                }
            }
            MiniSongTexts {
                objectName: "centerSongTile"
                visible: rules.overlayShown
                x: 16
                width: parent.width - 32
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 95
                song: playing
                alignment: Text.AlignHCenter
            }
        }

        // Compact form: the song tile where the top controls go while the overlay is hidden.
        Row {
            objectName: "topSongTile"
            visible: !mini.coverForm && !rules.overlayShown
            x: 10
            y: 5
            width: parent.width - 20
            spacing: 10
            CoverArt {
                size: 50
                radius: 5
                picture: playing.picture
                iconColor: mini.foreground
            }
            MiniSongTexts {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 60
                song: playing
            }
        }

        // Top controls.
        RowLayout {
            objectName: "miniTopControls"
            visible: rules.overlayShown
            x: 10
            y: 5
            width: parent.width - 20
            height: 36
            spacing: 4

            MuteButton {
                color: mini.foreground
            }
            VolumeBar {
                Layout.preferredWidth: 120
                Layout.preferredHeight: 20
                color: mini.foreground
            }
            Item {
                Layout.fillWidth: true
            }
            MiniControlButton {
                objectName: "miniBackToNormal"
                iconName: "open_in_full"
                iconSize: 20
                onClicked: rules.backToNormalMode()
            }
            MiniControlButton {
                objectName: "miniMinimize"
                iconName: "remove"
                iconSize: 20
                onClicked: MainWindow.minimize()
            }
            MiniControlButton {
                objectName: "miniClose"
                iconName: "close"
                iconSize: 20
                onClicked: MainWindow.close()
            }
        }

        // Seek bar and bottom controls: over the cover while the overlay shows, always in
        // the compact form.
        SeekBar {
            visible: !mini.coverForm || rules.overlayShown
            x: 15
            width: parent.width - 30
            height: 50
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 45
            color: mini.foreground
            isMini: true
            sliderHeight: 10
        }

        Row {
            objectName: "miniBottomControls"
            visible: !mini.coverForm || rules.overlayShown
            x: 10
            width: parent.width - 20
            anchors.bottom: parent.bottom
            height: 45
            // Evenly spaced across the width.
            spacing: {
                let used = 0
                for (let i = 0; i < children.length; ++i)
                    used += children[i].width
                return Math.max(0, (width - used) / Math.max(1, children.length - 1))
            }

            PlayModeButton {
                anchors.verticalCenter: parent.verticalCenter
                iconSize: 25
                iconColor: mini.foreground
            }
            MiniControlButton {
                objectName: "miniLyricsButton"
                anchors.verticalCenter: parent.verticalCenter
                iconName: "lyrics"
                onClicked: rules.pressLyricsButton(mini.width, mini.height)
            }
            PreviousButton {
                anchors.verticalCenter: parent.verticalCenter
                iconSize: 25
                iconColor: mini.foreground
            }
            PlayOrPauseButton {
                anchors.verticalCenter: parent.verticalCenter
                iconSize: 35
                iconColor: mini.foreground
            }
            NextButton {
                anchors.verticalCenter: parent.verticalCenter
                iconSize: 25
                iconColor: mini.foreground
            }
            MiniControlButton {
                objectName: "miniQueueButton"
                anchors.verticalCenter: parent.verticalCenter
                iconName: "queue_music"
                onClicked: rules.pressQueueButton(mini.width, mini.height)
            }
            MiniControlButton {
                objectName: "miniDesktopLyricsButton"
                anchors.verticalCenter: parent.verticalCenter
                iconName: "subtitles"
                onClicked: rules.pressDesktopLyricsButton()
            }
        }
    }

    // Bottom panel.
    Rectangle {
        id: panel
        objectName: "miniPanel"
        visible: rules.displayBottom && height > 0
        y: mainArea.height
        width: parent.width
        height: parent.height - mainArea.height
        color: mini.coverColor
        clip: true
        Behavior on color { ColorAnimation { duration: 200 } }

        Loader {
            objectName: "miniLyricsPanel"
            anchors.fill: parent
            active: panel.visible && rules.displayLyrics && playing.hasSong
            sourceComponent: LyricsListView {
                engine: Playback
                foregroundColor: ColorManager.miniViewForegroundColor.value
                highlightColor: ColorManager.miniViewHighlightTextColor.value
            }
        }
        Loader {
            objectName: "miniQueuePanel"
            anchors.fill: parent
            active: panel.visible && !rules.displayLyrics && rules.queueFits(panel.height)
            sourceComponent: PlayQueuePage {
                isMini: true
            }
        }
    }
}
