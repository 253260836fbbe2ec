import QtQuick
import Vestrel

// The main form of the big-picture view: the vivid background, the panel strip (content
// region), the top bar (top region) and the bottom bar (bottom region).
Item {
    id: form
    objectName: "bigPictureForm"

    property BigPictureController controller
    property real topOffset: 0
    property Component playBar: null

    readonly property color textColor: ColorManager.textColor.value
    readonly property var regions: [topRegion, contentRegion, bottomRegion]

    // Gives a region the focus: back to the control that last had it there.
    function focusRegion(region) {
        if (region === BigPictureController.Content) {
            const panel = strip.currentItem ? strip.currentItem.panel : null
            if (!panel || panel.canFocus === false)
                return
            panel.forceActiveFocus()
            if (panel.ensureFocus)
                panel.ensureFocus()
            return
        }
        regions[region].forceActiveFocus()
    }
    // Runs a region's answer to a key or an intent; true when it ends there.
    function apply(step) {
        if (step.focus >= 0)
            focusRegion(step.focus)
        return step.stop
    }
    // Shows panel `page`, gliding the strip there over 300 ms.
    function showPage(page) {
        strip.currentIndex = page
        stripGlide.stop()
        stripGlide.to = page * strip.width
        stripGlide.start()
    }

    NumberAnimation {
        id: stripGlide
        target: strip
        property: "contentX"
        duration: 300
        easing.type: Easing.OutCubic
    }

    // The Home tab takes the focus when the form first shows, once it is built.
    Timer {
        interval: 0
        running: true
        onTriggered: topRegion.forceActiveFocus()
    }

    BigBackdrop {
        anchors.fill: parent
        picture: form.controller.currentPicture
    }

    // ---- content region -----------------------------------------------------------
    FocusScope {
        id: contentRegion
        objectName: "bigContentRegion"
        anchors.fill: parent

        Keys.onPressed: (event) => { if (form.apply(form.controller.keyStep(BigPictureController.Content, event.key))) event.accepted = true }
        Gamepad.onIntentReceived: (event) => {
            if (form.apply(form.controller.intentStep(BigPictureController.Content, event.intent)))
                event.accepted = true
        }

        Rectangle {
            anchors.fill: parent
            color: ColorManager.panelColor.value
            Behavior on color { ColorAnimation { duration: 200 } }
        }

        ListView {
            id: strip
            objectName: "bigPanelStrip"
            anchors.fill: parent
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            highlightFollowsCurrentItem: false
            // A swipe settles on a page; the page shown becomes the current one.
            onMovementEnded: {
                const page = Math.round(contentX / width)
                currentIndex = page
            }
            keyNavigationEnabled: false
            boundsBehavior: Flickable.StopAtBounds
            cacheBuffer: 0
            model: 9
            onCurrentIndexChanged: form.controller.pageIndex = currentIndex
            // A resized window keeps the page shown.
            onWidthChanged: if (!stripGlide.running) contentX = currentIndex * width

            delegate: FocusScope {
                id: slot
                required property int index
                // The form around the strip (the strip sits in its content region).
                readonly property BigPictureForm owner: ListView.view.parent.parent as BigPictureForm
                objectName: "bigPanel_" + index
                width: ListView.view.width
                height: ListView.view.height
                // Cards that overhang a panel's edge must not show over its neighbour.
                clip: true
                readonly property Item panel: loader.item as Item
                Loader {
                    id: loader
                    anchors.fill: parent
                    focus: true
                    sourceComponent: slot.owner.panels[slot.index]
                }
                Binding {
                    target: loader.item
                    when: loader.item !== null
                    property: "topOffset"
                    value: slot.owner.topOffset
                }
                Connections {
                    target: loader.item as BigHomePanel
                    function onOpenPage(page: int) { slot.owner.showPage(page) }
                }
            }
        }
    }

    // The strip's panels in order, Home to Settings.
    readonly property list<Component> panels: [homePanel, songsPanel, artistsPanel, albumsPanel, foldersPanel,
                                               frequentlyPanel, recentlyPanel, playlistsPanel, settingsPanel]
    Component { id: homePanel; BigHomePanel {} }
    Component { id: songsPanel; BigSongsPanel {} }
    Component { id: artistsPanel; BigArtistsPanel {} }
    Component { id: albumsPanel; BigAlbumsPanel {} }
    Component { id: foldersPanel; BigFoldersPanel {} }
    Component { id: frequentlyPanel; BigFrequentlyPanel {} }
    Component { id: recentlyPanel; BigRecentlyPanel {} }
    Component { id: playlistsPanel; BigPlaylistsPanel {} }
    Component { id: settingsPanel; BigSettingsPanel {} }

    // ---- top region ---------------------------------------------------------------
    FocusScope {
        id: topRegion
        objectName: "bigTopRegion"
        y: form.topOffset
        width: parent.width
        height: 75
        focus: true

        Keys.onPressed: (event) => { if (form.apply(form.controller.keyStep(BigPictureController.Top, event.key))) event.accepted = true }
        Gamepad.onIntentReceived: (event) => {
            if (form.apply(form.controller.intentStep(BigPictureController.Top, event.intent)))
                event.accepted = true
        }

        readonly property real cell: width / 5

        // Left: full screen, while the window is not maximized.
        BigGlassPill {
            visible: !MainWindow.maximized
            x: 20
            anchors.verticalCenter: parent.verticalCenter
            width: fullScreen.width + 8
            height: fullScreen.height + 8
            BigIconButton {
                id: fullScreen
                objectName: "bigFullScreenButton"
                anchors.centerIn: parent
                iconName: MainWindow.fullScreen ? "fullscreen_exit" : "fullscreen"
                onClicked: form.controller.toggleFullScreen()
            }
        }

        // Middle: the tab strip.
        BigGlassPill {
            id: tabPill
            x: topRegion.cell
            width: topRegion.cell * 3
            height: 60
            anchors.verticalCenter: parent.verticalCenter
            focus: true
            Flickable {
                id: tabFlick
                anchors.fill: parent
                contentWidth: Math.max(width, tabRow.width + 20)
                contentHeight: height
                boundsBehavior: Flickable.StopAtBounds
                flickableDirection: Flickable.HorizontalFlick
                focus: true
                BigTabStrip {
                    id: tabRow
                    x: (tabFlick.contentWidth - width) / 2
                    anchors.verticalCenter: parent.verticalCenter
                    focus: true
                    titles: form.controller.tabTitles
                    currentIndex: form.controller.pageIndex
                    textColor: form.textColor
                    onTabTapped: (index) => form.showPage(index)
                    onTabFocused: (tab) => {
                        const left = tab.x + tabRow.x - 10
                        const right = tab.x + tabRow.x + tab.width + 10
                        if (left < tabFlick.contentX)
                            tabFlick.contentX = Math.max(0, left)
                        else if (right > tabFlick.contentX + tabFlick.width)
                            tabFlick.contentX = right - tabFlick.width
                    }
                }
            }
        }

        // Right: leaving the form and the window buttons, none in full screen.
        BigGlassPill {
            visible: !MainWindow.fullScreen
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            width: windowButtons.width + 12
            height: windowButtons.height + 8
            Row {
                id: windowButtons
                anchors.centerIn: parent
                spacing: 2
                BigIconButton {
                    objectName: "bigExitButton"
                    iconName: "desktop_windows"
                    onClicked: form.controller.exitForm()
                }
                BigIconButton {
                    objectName: "bigMinimizeButton"
                    iconName: "minimize"
                    onClicked: MainWindow.minimize()
                }
                BigIconButton {
                    objectName: "bigMaximizeButton"
                    iconName: MainWindow.maximized ? "filter_none" : "crop_square"
                    onClicked: MainWindow.toggleMaximize()
                }
                BigIconButton {
                    objectName: "bigCloseButton"
                    iconName: "close"
                    onClicked: MainWindow.close()
                }
            }
        }
    }

    // ---- bottom region ------------------------------------------------------------
    FocusScope {
        id: bottomRegion
        objectName: "bigBottomRegion"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        width: parent.width
        height: Math.max(60, playBarSlot.height)

        Keys.onPressed: (event) => { if (form.apply(form.controller.keyStep(BigPictureController.Bottom, event.key))) event.accepted = true }
        Gamepad.onIntentReceived: (event) => {
            if (form.apply(form.controller.intentStep(BigPictureController.Bottom, event.intent)))
                event.accepted = true
        }

        Loader {
            id: playBarSlot
            objectName: "bigPlayBarSlot"
            // Centred in the middle three fifths, at most the bar's own width.
            width: Math.min(item ? (item as Item).implicitWidth : 0, parent.width * 3 / 5)
            x: (parent.width - width) / 2
            anchors.bottom: parent.bottom
            focus: true
            sourceComponent: form.playBar
        }

        BigGlassPill {
            visible: form.controller.hasOptions
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.bottom: parent.bottom
            width: options.width + 8
            height: options.height + 8
            BigIconButton {
                id: options
                objectName: "bigOptionsButton"
                anchors.centerIn: parent
                iconName: "more_horiz"
                onClicked: form.controller.openOptions(options)
            }
        }
    }
}
