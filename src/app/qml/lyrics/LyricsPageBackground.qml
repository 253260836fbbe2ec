import QtQuick
import Qt5Compat.GraphicalEffects
import Vestrel

// Behind a lyrics page: in the vivid lyrics-page theme the current song's cover filling
// the page, blurred, under its colour at alpha 180 (which follows a new song over 300 ms);
// over it, in every theme, the page's fill colour. The backdrop is drawn into one texture
// and kept until it changes (a new picture or colour): while the page fades in and out
// over the pages below and while its lines move, it costs one picture to draw instead of
// a full-window blur, tint and fill.
Item {
    id: background

    property var picture: undefined
    property real blurRadius: 30

    readonly property bool vivid: ColorManager.lyricsPageThemeNotifier.value === Theme.ThemeType.vivid
    // The cover is blurred at a quarter of the page's size and stretched back over it: a
    // picture blurred this far looks the same, at a sixteenth of the work.
    readonly property real blurScale: 0.25

    layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software

    // The cover as the blur's source, laid out at the blur's size.
    Rectangle {
        id: cover
        width: Math.max(1, Math.ceil(background.width * background.blurScale))
        height: Math.max(1, Math.ceil(background.height * background.blurScale))
        visible: false
        color: ColorManager.specificLyricsPageCoverArtBaseColor

        CoverArtSource {
            id: coverSource
            picture: background.picture
        }
        // The picture decoded at the size it is blurred at, not at its own (a cover from the
        // tags can be thousands of pixels wide).
        Image {
            id: backdrop
            objectName: "lyricsPageBackdropImage"
            anchors.fill: parent
            visible: background.vivid && status === Image.Ready
            asynchronous: true
            fillMode: Image.PreserveAspectCrop
            sourceSize.width: Math.max(cover.width, cover.height)
            source: background.vivid && coverSource.content === CoverArtSource.Image ? coverSource.source : ""
        }
        // Without a picture (or with one that cannot be read), the music note.
        CoverArt {
            anchors.fill: parent
            visible: background.vivid && (coverSource.content === CoverArtSource.MusicNote
                                          || backdrop.status === Image.Error)
            color: ColorManager.specificLyricsPageCoverArtBaseColor
        }
    }

    FastBlur {
        objectName: "lyricsPageBlur"
        width: cover.width
        height: cover.height
        visible: background.vivid
        source: cover
        radius: Math.min(64, background.blurRadius * 1.6) * background.blurScale
        // The cover rarely changes: the blurred picture is kept until it does.
        cached: true
        transform: Scale {
            xScale: background.width / cover.width
            yScale: background.height / cover.height
        }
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
