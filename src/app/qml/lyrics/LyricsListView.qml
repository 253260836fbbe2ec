// The scrolling lyric lines of a song, following the current line (LyricsListViewController
// holds the rules; this file lays out and forwards frames and user scrolls). Pages embed
// it with `engine: Playback`; a new song gives a fresh follow state.
import QtQuick
import Vestrel

Item {
    id: root

    // The playback engine (Playback) whose current song and lines are shown.
    property var engine: null
    // The large layout: anchor a quarter down, larger text.
    property bool large: false
    property color foregroundColor: ColorManager.lyricsPageForegroundColor.value
    property color highlightColor: ColorManager.lyricsPageHighlightTextColor.value
    readonly property alias followState: follow
    readonly property alias listView: list

    // A line of this view: it takes the follow state and the colours from the view.
    component LineDelegate: LyricLine {
        readonly property LyricsListView owner: ListView.view ? ListView.view.parent as LyricsListView : null
        width: ListView.view ? ListView.view.width : 0
        listState: owner ? owner.followState : null
        foregroundColor: owner ? owner.foregroundColor : "transparent"
        highlightColor: owner ? owner.highlightColor : "transparent"
    }

    LyricsListViewController {
        id: follow
        engine: root.engine
        large: root.large
        list: list
        viewportHeight: list.height
        // Every rebuild of the list snaps to the current line once it has been drawn.
        onSongChanged: afterNextFrame()
    }

    Binding {
        target: follow
        property: "song"
        value: root.engine ? root.engine.currentSong : follow.song
        when: root.engine !== null
    }

    ListView {
        id: list
        objectName: "lyricsList"
        anchors.fill: parent
        clip: true
        model: follow.model
        boundsBehavior: Flickable.StopAtBounds
        // The lines between the current one and an off-screen target are built as the
        // animated scroll passes them.
        cacheBuffer: Math.max(0, height)
        onMovingChanged: follow.userScrollChanged(moving)
        onHeightChanged: follow.afterNextFrame()
        Component.onCompleted: follow.afterNextFrame()

        delegate: LineDelegate {}

        FrameAnimation {
            running: follow.tickerRunning
            onTriggered: follow.frame()
        }
    }
}
