import QtQuick
import Qt5Compat.GraphicalEffects
import Vestrel

// The lyric area of the lyrics pages: nothing without a song or while its lyrics are not
// parsed, else the lyric list under a vertical fade (transparent at the edges, fully drawn
// from 10 % to 80 % of the height).
Item {
    id: area

    property LyricsPageActions actions
    property bool large: false
    property bool fade: true
    // The list is made once this turns true (a page makes it after its opening move); it
    // then fades in.
    property bool ready: true
    readonly property Item lyricsView: view

    LyricsListView {
        id: view
        objectName: "pageLyricsView"
        anchors.fill: parent
        visible: area.ready && area.actions !== null && area.actions.hasSong
        engine: area.ready && area.actions ? area.actions.engine : null
        opacity: area.ready ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        large: area.large
        // The software renderer draws no effects: there the list shows unfaded.
        layer.enabled: area.fade && GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: OpacityMask {
            maskSource: fadeMask

            Rectangle {
                id: fadeMask
                anchors.fill: parent
                visible: false
                gradient: Gradient {
                    GradientStop { position: 0.0; color: "transparent" }
                    GradientStop { position: 0.1; color: "black" }
                    GradientStop { position: 0.8; color: "black" }
                    GradientStop { position: 1.0; color: "transparent" }
                }
            }
        }
    }
}
