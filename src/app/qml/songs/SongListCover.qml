import QtQuick
import Vestrel

// The header cover of a song page: the first stored song's picture, rounded size / 10.
CoverArt {
    property SongListController controller
    property real coverSize: 160

    size: coverSize
    width: coverSize
    height: coverSize
    radius: coverSize / 10
    elevation: 5
    picture: controller ? controller.mainPicture : undefined
}
