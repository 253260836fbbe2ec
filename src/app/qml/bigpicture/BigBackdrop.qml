import QtQuick
import Qt5Compat.GraphicalEffects
import Vestrel

// Behind a big-picture screen in the vivid theme: a cover filling it over `color`, blurred
// in a layer of its own (3 % of the size), under a veil of `color` at alpha 180 that follows
// a new colour over 500 ms. Nothing in the other themes.
Item {
    id: backdrop

    // A CoverPictureHandle, or undefined for none.
    property var picture: undefined
    property color color: ColorManager.currentCoverArtColor
    readonly property bool vivid: ColorManager.mainPageThemeNotifier.value === Theme.ThemeType.vivid

    visible: vivid

    Rectangle {
        id: cover
        anchors.fill: parent
        visible: false
        color: backdrop.color
        // A song without a picture leaves the plain colour: its note is no background.
        CoverArt {
            anchors.fill: parent
            visible: backdrop.picture !== undefined && backdrop.picture !== null && !backdrop.picture.isNull
                     && !showsMusicNote
            picture: backdrop.picture
        }
    }

    StretchedBlur {
        objectName: "bigBlur"
        anchors.fill: parent
        source: cover
    }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(backdrop.color.r, backdrop.color.g, backdrop.color.b, 180 / 255)
        Behavior on color { ColorAnimation { duration: 500; easing.type: Easing.InOutCubic } }
    }
}
