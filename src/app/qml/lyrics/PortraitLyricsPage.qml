import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Vestrel

// The phone lyrics page: the song's title and artist (with a small cover in the compact
// form), then two swiped pages: the controls page (large cover unless compact, the faded
// lyrics, the favourite, sleep timer, font size and more buttons, the seek bar and the
// transport row) and the large lyrics with one play/pause button. It is pulled down to
// close, or closed with the down arrow before the title (Escape and Back close it too).
Item {
    id: page
    objectName: "portraitLyricsPage"

    property var engine: null
    // The route showing the page (a LyricsPageRoute), or null.
    property LyricsPageRoute route: null
    // The host's blurred cover for the backdrop, or null.
    property Item sharedBlur: null
    readonly property alias actions: pageActions
    readonly property alias drag: drag
    readonly property bool compact: pageActions.isCompact(width, height)
    readonly property color foreground: ColorManager.lyricsPageForegroundColor.value

    LyricsPageActions {
        id: pageActions
        engine: page.engine
    }

    LyricsPageDrag {
        id: drag
        onRevealRoutesBelow: if (page.route) page.route.revealRoutesBelow()
        onConcealRoutesBelow: if (page.route) page.route.concealRoutesBelow()
        onCloseRequested: page.close()
    }

    function close() {
        if (page.route && page.route.navigator)
            (page.route.navigator as Navigator).pop()
    }
    // Set once the page's route has fully opened (at once without a route) and kept while it
    // closes: the lyric lists are made then, not while the page slides in.
    property bool settled: false
    Component.onCompleted: {
        drag.pageBuilt()
        if (!route || route.isComplete)
            settled = true
    }
    Connections {
        target: page.route
        function onIsCompleteChanged() {
            if (page.route.isComplete)
                page.settled = true
        }
    }

    VerticalDragArea {
        id: dragArea
        objectName: "lyricsPageDragArea"
        anchors.fill: parent
        onStarted: drag.dragStarted()
        onMoved: (deltaY) => drag.dragUpdated(deltaY, page.height)
        onEnded: (velocity) => drag.dragEnded(velocity, page.height)
        onCancelled: drag.dragCancelled()

        Item {
            id: sliding
            width: page.width
            height: page.height
            y: drag.dragOffset
            Behavior on y {
                enabled: drag.offsetAnimationMs > 0
                NumberAnimation { duration: drag.offsetAnimationMs; easing.type: Easing.OutCubic }
            }

            LyricsPageBackground {
                anchors.fill: parent
                picture: pageActions.picture
                blurRadius: 30
                sharedBlur: page.sharedBlur
            }

            Column {
                id: header
                objectName: "lyricsPageHeader"
                y: 15
                width: parent.width

                // Compact: a small cover beside the title and the artist line.
                Item {
                    visible: page.compact
                    width: parent.width
                    height: visible ? 80 : 0
                    CoverArt {
                        id: smallCover
                        objectName: "lyricsPageSmallCover"
                        x: 44
                        size: 80
                        radius: 8
                        picture: pageActions.picture
                        color: ColorManager.specificLyricsPageCoverArtBaseColor
                        flightTag: "cover"
                    }
                    Column {
                        anchors.left: smallCover.right
                        anchors.leftMargin: 15
                        anchors.right: parent.right
                        anchors.rightMargin: 20
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10
                        LyricsMarquee {
                            width: parent.width
                            centred: false
                            text: pageActions.title
                            pixelSize: 20
                            bold: true
                            color: ColorManager.lyricsPageHighlightTextColor.value
                        }
                        LyricsMarquee {
                            width: parent.width
                            centred: false
                            text: pageActions.artistLine
                            color: page.foreground
                        }
                    }
                }
                // Not compact: the title and the artist line centred.
                LyricsMarquee {
                    visible: !page.compact
                    x: 30
                    width: parent.width - 60
                    height: visible ? 36 : 0
                    text: pageActions.title
                    pixelSize: 20
                    bold: true
                    color: ColorManager.lyricsPageHighlightTextColor.value
                }
                LyricsMarquee {
                    visible: !page.compact
                    x: 30
                    width: parent.width - 60
                    height: visible ? 28 : 0
                    text: pageActions.artistLine
                    color: page.foreground
                }
            }

            // The way back, in the header's left margin.
            IconToolButton {
                objectName: "lyricsPageClose"
                x: page.compact ? 6 : 0
                y: header.y + (page.compact ? 40 - height / 2 : 0)
                width: page.compact ? 34 : 30
                height: 36
                iconName: "keyboard_arrow_down"
                iconSize: 26
                iconColor: page.foreground
                onClicked: page.close()
            }

            SwipeView {
                id: pages
                objectName: "lyricsPageSwipe"
                anchors.top: header.bottom
                anchors.topMargin: 10
                anchors.bottom: parent.bottom
                width: parent.width
                clip: true

                // The controls page.
                Item {
                    Column {
                        anchors.fill: parent

                        Item {
                            visible: !page.compact
                            width: parent.width
                            height: visible ? page.width * 0.84 + 30 : 0
                            CoverArt {
                                objectName: "lyricsPageLargeCover"
                                anchors.horizontalCenter: parent.horizontalCenter
                                size: page.width * 0.84
                                radius: page.width * 0.04
                                elevation: 15
                                picture: pageActions.picture
                                color: ColorManager.specificLyricsPageCoverArtBaseColor
                                flightTag: "cover"
                            }
                        }

                        LyricsFadeArea {
                            id: lyricArea
                            x: page.compact ? 0 : 40
                            width: parent.width - 2 * x
                            height: Math.max(0, parent.height - y - buttonsRow.height - seekBar.height
                                             - transportRow.height - 40)
                            actions: pageActions
                            ready: page.settled
                        }

                        Item {
                            id: buttonsRow
                            width: parent.width
                            height: 48
                            Row {
                                x: 25
                                anchors.verticalCenter: parent.verticalCenter
                                FavoriteButton {}
                                IconToolButton {
                                    objectName: "lyricsPageSleepTimer"
                                    iconName: "timer"
                                    iconSize: 25
                                    iconColor: page.foreground
                                    onClicked: TransportLayer.displayTimedPauseSetting()
                                }
                                RemainTimesText {
                                    anchors.verticalCenter: parent.verticalCenter
                                    color: page.foreground
                                }
                            }
                            Row {
                                anchors.right: parent.right
                                anchors.rightMargin: 25
                                anchors.verticalCenter: parent.verticalCenter
                                IconToolButton {
                                    objectName: "lyricsPageFontLarger"
                                    iconName: "zoom_in"
                                    iconSize: 25
                                    iconColor: page.foreground
                                    onClicked: pageActions.increaseFontSize()
                                }
                                IconToolButton {
                                    objectName: "lyricsPageFontSmaller"
                                    iconName: "zoom_out"
                                    iconSize: 25
                                    iconColor: page.foreground
                                    onClicked: pageActions.decreaseFontSize()
                                }
                                IconToolButton {
                                    objectName: "lyricsPageMore"
                                    iconName: "more_vert"
                                    iconSize: 25
                                    iconColor: page.foreground
                                    enabled: pageActions.hasSong
                                    opacity: enabled ? 1 : 0.4
                                    onClicked: pageActions.openMoreSheet()
                                }
                            }
                        }

                        SeekBar {
                            id: seekBar
                            x: 30
                            width: parent.width - 60
                            height: 60
                            sliderHeight: 40
                            color: page.foreground
                        }

                        Item {
                            id: transportRow
                            width: parent.width
                            height: 60
                            RowLayout {
                                x: 25
                                width: parent.width - 50
                                height: parent.height
                                PlayModeButton { iconSize: 32; iconColor: page.foreground }
                                Item { Layout.fillWidth: true }
                                PreviousButton { iconSize: 32; iconColor: page.foreground }
                                Item { Layout.fillWidth: true }
                                PlayOrPauseButton { iconSize: 50; iconColor: page.foreground }
                                Item { Layout.fillWidth: true }
                                NextButton { iconSize: 32; iconColor: page.foreground }
                                Item { Layout.fillWidth: true }
                                ShowPlayQueueButton { iconSize: 32; iconColor: page.foreground }
                            }
                        }
                    }
                }

                // The large lyrics.
                Item {
                    LyricsFadeArea {
                        anchors.fill: parent
                        anchors.bottomMargin: 50
                        actions: pageActions
                        large: true
                        ready: page.settled
                    }
                    IconToolButton {
                        objectName: "lyricsPageExpandedPlay"
                        anchors.right: parent.right
                        anchors.rightMargin: 25
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 40
                        iconName: page.engine && page.engine.playing ? "pause_circle_filled" : "play_circle_filled"
                        iconSize: 48
                        iconColor: page.foreground
                        onClicked: if (page.engine) page.engine.togglePlay()
                    }
                }
            }
        }
    }
}
