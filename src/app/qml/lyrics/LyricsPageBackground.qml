import QtQuick
import Qt5Compat.GraphicalEffects
import Vestrel

// Behind a lyrics page: in the vivid lyrics-page theme the current song's cover filling
// the page, blurred, under its colour at alpha 180 (which follows a new song over 300 ms);
// over it, in every theme, the page's fill colour.
Item {
    id: background

    property var picture: undefined
    property real blurRadius: 30

    readonly property bool vivid: ColorManager.lyricsPageThemeNotifier.value === Theme.ThemeType.vivid

    Rectangle {
        id: cover
        anchors.fill: parent
        visible: false
        color: ColorManager.specificLyricsPageCoverArtBaseColor

        CoverArt {
            anchors.fill: parent
            visible: background.vivid
            picture: background.picture
            color: ColorManager.specificLyricsPageCoverArtBaseColor
        }
    }

    FastBlur {
        objectName: "lyricsPageBlur"
        anchors.fill: parent
        visible: background.vivid
        source: cover
        radius: Math.min(64, background.blurRadius * 1.6)
        // The cover rarely changes: the blurred picture is kept until it does.
        cached: true
    }

    Rectangle {
        objectName: "lyricsPageTint"
        anchors.fill: parent
        visible: background.vivid
        color: Qt.rgba(ColorManager.currentCoverArtColor.r, ColorManager.currentCoverArtColor.g,
                       ColorManager.currentCoverArtColor.b, 180 / 255)
        Behavior on color { ColorAnimation { duration: 300; easing.type: Easing.InOutCubic } }
    }

    Rectangle {
        anchors.fill: parent
        color: ColorManager.lyricsPageBackgroundColor.value
    }
}
