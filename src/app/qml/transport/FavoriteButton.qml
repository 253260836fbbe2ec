import QtQuick
import Vestrel

// The current song's favourite star (none without a song): filled red for a favourite,
// else outlined in the lyrics-page foreground colour. A press toggles it.
IconToolButton {
    id: button
    objectName: "favoriteButton"

    TransportController { id: transport }

    visible: transport.hasSong
    iconSize: 25 * 1.1
    iconName: transport.favorite ? "star" : "star_border"
    iconColor: transport.favorite ? Qt.rgba(244 / 255, 67 / 255, 54 / 255, 1) : ColorManager.lyricsPageForegroundColor.value
    onClicked: transport.toggleFavorite()
}
