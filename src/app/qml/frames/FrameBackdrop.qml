import QtQuick
import Qt5Compat.GraphicalEffects
import Vestrel

// Behind a frame's pages in the vivid main theme: the page background's picture over the
// base colour, blurred in a layer of its own, under a veil of the picture's colour at alpha
// 180 (which follows a new picture over 500 ms). Nothing in the light and dark themes.
Item {
    id: backdrop

    FrameBackground {
        id: background
    }

    readonly property bool vivid: background.vivid

    // The blur and the veil change only with the picture and its colour: drawn once into a
    // texture of the window's size, a frame copies that texture instead of stretching the
    // blur and blending the veil over it again.
    layer.enabled: vivid

    Rectangle {
        id: cover
        objectName: "frameCover"
        anchors.fill: parent
        visible: false
        color: ColorManager.specificBgBaseColor

        // A song without a picture leaves the plain colour: its note is no background.
        CoverArt {
            id: coverArt
            objectName: "frameCoverArt"
            anchors.fill: parent
            visible: background.hasPicture && !showsMusicNote
            picture: background.picture
            resize: true
        }
    }

    StretchedBlur {
        objectName: "frameBlur"
        anchors.fill: parent
        visible: backdrop.vivid
        source: cover
    }

    Rectangle {
        objectName: "frameVeil"
        anchors.fill: parent
        visible: backdrop.vivid
        color: Qt.rgba(background.color.r, background.color.g, background.color.b, 180 / 255)
        Behavior on color { ColorAnimation { duration: 500; easing.type: Easing.InOutCubic } }
    }
}
