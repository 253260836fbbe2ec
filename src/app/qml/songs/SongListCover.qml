import QtQuick
import Vestrel

// The header cover of a song page: the first stored song's picture, rounded size / 10. The
// cover of the card, row or cell that opened the page flies into it (none on a root list).
CoverArt {
    property SongListController controller
    property real coverSize: 160

    size: coverSize
    width: coverSize
    height: coverSize
    radius: coverSize / 10
    elevation: 5
    picture: controller ? controller.mainPicture : undefined
    flightTag: controller ? controller.flightTag : ""
}
