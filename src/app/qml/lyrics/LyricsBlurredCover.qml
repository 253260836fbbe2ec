import QtQuick
import Qt5Compat.GraphicalEffects
import Vestrel

// A song's cover blurred for a lyrics page's vivid backdrop, drawn at `blurScale` of the
// page's size (a picture blurred this far looks the same stretched back, at a sixteenth
// of the work). Without a picture, or with one that cannot be read, the music note blurred.
Item {
    id: blurred

    property var picture: undefined
    // The page's size and its blur radius.
    property real pageWidth: 0
    property real pageHeight: 0
    property real blurRadius: 30
    readonly property real blurScale: 0.25

    width: Math.max(1, Math.ceil(pageWidth * blurScale))
    height: Math.max(1, Math.ceil(pageHeight * blurScale))

    Rectangle {
        id: cover
        anchors.fill: parent
        visible: false
        color: ColorManager.specificLyricsPageCoverArtBaseColor

        CoverArtSource {
            id: coverSource
            picture: blurred.picture
        }
        // The picture decoded at the size it is blurred at, not at its own (a cover from
        // the tags can be thousands of pixels wide).
        Image {
            id: backdrop
            objectName: "lyricsPageBackdropImage"
            anchors.fill: parent
            visible: status === Image.Ready
            asynchronous: true
            fillMode: Image.PreserveAspectCrop
            sourceSize.width: Math.max(cover.width, cover.height)
            source: coverSource.content === CoverArtSource.Image ? coverSource.source : ""
        }
        CoverArt {
            anchors.fill: parent
            visible: coverSource.content === CoverArtSource.MusicNote || backdrop.status === Image.Error
            color: ColorManager.specificLyricsPageCoverArtBaseColor
            // The lyrics page's own colour, not that of the screens showing: it stays the
            // same as the page opens and closes, and the blur is not made again.
            iconColor: ColorManager.lyricsPageForegroundColor.value
        }
    }

    FastBlur {
        objectName: "lyricsPageBlur"
        anchors.fill: parent
        source: cover
        radius: Math.min(64, blurred.blurRadius * 1.6) * blurred.blurScale
        // The cover rarely changes: the blurred picture is kept until it does.
        cached: true
    }
}
