import QtQuick
import Vestrel

// The desktop lyrics page: the cover with the title, artist and controls on the left (the
// title, artist and controls move into the lyric column when the page is lower than 600),
// the lyric list on the right, the title bar on top and two font-size buttons right of the
// lyrics. The title
// bar, the font-size buttons and the pointer hide 5 s after the pointer last moved.
Item {
    id: page
    objectName: "landscapeLyricsPage"

    property var engine: null
    property LyricsPageRoute route: null
    // The host's blurred cover for the backdrop, or null.
    property Item sharedBlur: null
    readonly property alias actions: pageActions
    readonly property alias chrome: chrome

    readonly property real contentHeight: height
    readonly property var measures: chrome.measures(width, contentHeight)
    readonly property real coverSize: measures.coverSize
    readonly property bool large: measures.large
    readonly property color foreground: ColorManager.lyricsPageForegroundColor.value

    // Set once the page's route has fully opened (at once without a route) and kept while it
    // closes: the lyric list and the cover's shadow are made then, not while the cover flies
    // in (the flying cover hides the page's cover and its shadow meanwhile anyway).
    property bool settled: false
    Component.onCompleted: if (!route || route.isComplete) settled = true
    Connections {
        target: page.route
        function onIsCompleteChanged() {
            if (page.route.isComplete)
                page.settled = true
        }
    }

    signal closeRequested()

    LyricsPageActions {
        id: pageActions
        engine: page.engine
        // A new song rebuilds the content: the count starts again.
        onSongChanged: chrome.restart()
    }

    LyricsPageChrome {
        id: chrome
    }

    HoverHandler {
        id: hover
        onPointChanged: chrome.pointerMoved()
        cursorShape: chrome.chromeHidden ? Qt.BlankCursor : undefined
    }

    LyricsPageBackground {
        anchors.fill: parent
        picture: pageActions.picture
        blurRadius: 0.03 * Math.max(page.width, page.contentHeight)
        sharedBlur: page.sharedBlur
    }

    Row {
        anchors.right: parent.right
        height: parent.height

        Item {
            id: coverColumn
            width: page.coverSize
            height: parent.height

            Column {
                id: coverStack
                anchors.verticalCenter: parent.verticalCenter
                anchors.verticalCenterOffset: page.large ? 75 / 2 : 0
                width: parent.width

                CoverArt {
                    objectName: "lyricsPageCover"
                    size: page.coverSize
                    radius: 0.05 * page.coverSize
                    elevation: page.settled ? 15 : 0
                    picture: pageActions.picture
                    color: ColorManager.specificLyricsPageCoverArtBaseColor
                    // The play bar's cover flies into this one as the page opens, and back.
                    flightTag: "cover"
                }
                // The information and the controls, in the large layout.
                Item { id: coverInfoSlot; width: parent.width; height: page.large ? info.height : 0 }
                Item { id: coverControlsSlot; width: parent.width; height: page.large ? controls.height : 0 }
            }
        }

        Item { width: 0.05 * page.width; height: 1 }

        Column {
            id: lyricColumn
            width: 0.45 * page.width
            height: parent.height

            Item { width: 1; height: page.large ? 75 : 90 }
            // The information and the controls, in the normal layout.
            Item { id: columnInfoSlot; width: parent.width; height: page.large ? 0 : info.height }
            LyricsFadeArea {
                width: parent.width
                height: Math.max(0, lyricColumn.height - y - (page.large ? 0 : controls.height + 10))
                actions: pageActions
                large: page.large
                fade: false
                ready: page.settled
            }
            Item { id: columnControlsSlot; width: parent.width; height: page.large ? 0 : controls.height }
        }

        Item { width: 0.05 * page.width; height: 1 }
    }

    // One information block and one controls block, under the cover in the large layout and
    // in the lyric column otherwise.
    LyricsPageInfo {
        id: info
        parent: page.large ? coverInfoSlot : columnInfoSlot
        actions: pageActions
        blockWidth: page.large ? page.coverSize : 0.4 * page.width
        contentHeight: page.contentHeight
    }
    LyricsPageControls {
        id: controls
        parent: page.large ? coverControlsSlot : columnControlsSlot
        blockWidth: page.large ? page.coverSize : 0.45 * page.width
        contentHeight: page.contentHeight
    }

    // In the strip right of the lyric column, where they cover no line.
    Column {
        objectName: "lyricsPageFontButtons"
        visible: !chrome.chromeHidden
        x: page.measures.buttonsCenterX - width / 2
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 100
        IconToolButton {
            objectName: "lyricsPageFontLarger"
            iconName: "zoom_in"
            iconSize: 20
            iconColor: page.foreground
            onClicked: pageActions.increaseFontSize()
        }
        IconToolButton {
            objectName: "lyricsPageFontSmaller"
            iconName: "zoom_out"
            iconSize: 18
            width: 36
            iconColor: page.foreground
            onClicked: pageActions.decreaseFontSize()
        }
    }

    TitleBar {
        objectName: "lyricsPageTitleBar"
        visible: !chrome.chromeHidden
        width: parent.width
        isMainPage: false
        onCloseLyricsPage: page.closeRequested()
    }
}
