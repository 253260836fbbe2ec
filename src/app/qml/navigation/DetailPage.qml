import QtQuick
import Qt5Compat.GraphicalEffects
import Vestrel

// A detail page with its own background: in the vivid main theme the layer's picture over
// its colour, blurred under a veil of that colour; then the page background colour holding
// the layer's view. Without the background only the layer's view shows.
Item {
    id: detailPage

    property Layer shownLayer
    property bool withBackground: true

    readonly property LayerInfo info: shownLayer ? shownLayer.info : null
    readonly property bool vivid: ColorManager.mainPageThemeNotifier.value === Theme.ThemeType.vivid
    readonly property bool drawsCover: withBackground && vivid && info !== null

    clip: true

    // The picture over its colour; the colour alone when there is no picture.
    Rectangle {
        id: cover
        anchors.fill: parent
        visible: detailPage.drawsCover
        color: detailPage.info ? detailPage.info.color : "transparent"

        CoverArt {
            anchors.fill: parent
            visible: detailPage.info !== null && detailPage.info.hasPicture
            picture: detailPage.info ? detailPage.info.picture : undefined
        }
    }

    FastBlur {
        anchors.fill: parent
        visible: detailPage.drawsCover
        source: cover
        radius: 60
    }

    Rectangle {
        objectName: "detailVeil"
        anchors.fill: parent
        visible: detailPage.drawsCover
        color: detailPage.info ? Qt.rgba(detailPage.info.color.r, detailPage.info.color.g,
                                         detailPage.info.color.b, 180 / 255) : "transparent"
    }

    Rectangle {
        anchors.fill: parent
        visible: detailPage.withBackground
        color: ColorManager.pageBackgroundColor.value
    }

    LayerView {
        anchors.fill: parent
        shownLayer: detailPage.shownLayer
    }
}
