import QtQuick
import Vestrel

// Behind a lyrics page: in the vivid lyrics-page theme the current song's cover filling
// the page, blurred, under its colour at alpha 180 (which follows a new song over 300 ms);
// over it, in every theme, the page's fill colour.
Item {
    id: background

    property var picture: undefined
    property real blurRadius: 30
    // The page host's blurred cover of the current song (a texture), kept from one opening
    // of the page to the next. Without it the page blurs the cover itself: a burst of
    // offscreen passes in the first frames of every opening, as the page begins to fade in.
    property Item sharedBlur: null

    readonly property bool vivid: ColorManager.lyricsPageThemeNotifier.value === Theme.ThemeType.vivid
    readonly property bool software: GraphicsInfo.api === GraphicsInfo.Software
    readonly property bool useShared: vivid && sharedBlur !== null && !software
    // The stretched blur, the tint and the fill are kept in one texture: one pass as the
    // page opens (the blur itself is the host's), then a frame draws one picture instead
    // of three. The software rasteriser draws that faster than a shader mixing the three.
    layer.enabled: useShared

    // The host's texture stretched over the page, under the tint and the fill.
    ShaderEffect {
        objectName: "lyricsPageSharedBlur"
        anchors.fill: parent
        visible: background.useShared
        property Item source: background.useShared ? background.sharedBlur : null
    }

    // The page's own blurred cover, for a page without a host (or under the software
    // renderer, which draws no effects). The blur and the tint change only with the picture
    // and its colour: kept in one texture, a frame draws one picture instead of three.
    Item {
        anchors.fill: parent
        visible: background.vivid && !background.useShared
        layer.enabled: visible && !background.software

        Loader {
            id: ownBlur
            objectName: "lyricsPageBlurLoader"
            active: parent.visible
            sourceComponent: LyricsBlurredCover {}
            onLoaded: {
                const blur = item as LyricsBlurredCover
                blur.picture = Qt.binding(() => background.picture)
                blur.pageWidth = Qt.binding(() => background.width)
                blur.pageHeight = Qt.binding(() => background.height)
                blur.blurRadius = Qt.binding(() => background.blurRadius)
            }
            transform: Scale {
                xScale: background.width / Math.max(1, ownBlur.width)
                yScale: background.height / Math.max(1, ownBlur.height)
            }
        }

        Rectangle {
            objectName: "lyricsPageTint"
            anchors.fill: parent
            color: tint.color
        }
    }

    Rectangle {
        id: tint
        anchors.fill: parent
        visible: background.useShared
        color: Qt.rgba(ColorManager.currentCoverArtColor.r, ColorManager.currentCoverArtColor.g,
                       ColorManager.currentCoverArtColor.b, 180 / 255)
        Behavior on color { ColorAnimation { duration: 300; easing.type: Easing.InOutCubic } }
    }

    Rectangle {
        anchors.fill: parent
        color: ColorManager.lyricsPageBackgroundColor.value
    }
}
