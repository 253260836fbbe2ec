import QtQuick
import Vestrel

// A card of the albums or playlists row: the cover (a tap or Enter opens its page) and the
// name on one line below it.
Item {
    id: card

    required property string name
    required property var picture
    // The tag of the cover's flight into the page the card opens.
    required property string flightTag
    required property int index
    property real coverSize: 150
    property real captionWidth: 140

    signal opened(int index)

    width: Math.max(coverSize, captionWidth)
    height: coverSize + 5 + caption.height

    Item {
        id: cover
        objectName: "homeCover"
        width: card.coverSize
        height: card.coverSize
        activeFocusOnTab: true
        Keys.onReturnPressed: card.opened(card.index)
        Gamepad.onActivated: card.opened(card.index)

        CoverArt {
            size: card.coverSize
            radius: 15
            color: Qt.rgba(ColorManager.textColor.value.r, ColorManager.textColor.value.g,
                           ColorManager.textColor.value.b, 0.06)
            picture: card.picture
            flightTag: card.flightTag
        }
        Rectangle {
            anchors.fill: parent
            radius: 15
            color: "transparent"
            border.width: cover.activeFocus && (cover.visualFocus === true || Gamepad.alwaysHighlightFocus) ? 3 : 0
            border.color: ColorManager.iconColor.value
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: card.opened(card.index)
        }
    }

    Text {
        id: caption
        objectName: "homeCoverName"
        y: card.coverSize + 5
        width: card.captionWidth
        text: card.name
        color: ColorManager.textColor.value
        font.pixelSize: 15
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
