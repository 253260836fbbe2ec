import QtQuick
import Vestrel

// A cover card of the big-picture home rows and grids: it grows to 1.1 while focused and
// runs `activated` on a click, Enter or the gamepad's A.
FocusScaleBox {
    id: card

    property real coverSize: 200
    property var picture: undefined
    property string name: ""
    property string subtitle: ""
    // Cards with a tag lend their cover to the page they open (it flies there).
    property string heroTag: ""
    property real topGap: 0
    property real captionHeight: 30
    signal activated()

    width: coverSize
    height: topGap + coverSize + captionHeight
    implicitWidth: width
    implicitHeight: height
    onTapped: activated()
    transformOrigin: Item.Center

    readonly property color textColor: ColorManager.textColor.value

    Item {
        width: card.width
        height: card.height
        CoverArt {
            id: cover
            objectName: card.heroTag !== "" ? "heroCover" : ""
            y: card.topGap
            size: card.coverSize
            radius: card.coverSize / 20
            picture: card.picture
        }
        Rectangle {
            y: card.topGap - 3
            x: -3
            width: card.coverSize + 6
            height: card.coverSize + 6
            radius: card.coverSize / 20 + 3
            color: "transparent"
            border.width: card.activeFocus ? 3 : 0
            border.color: card.textColor
        }
        Column {
            y: card.topGap + card.coverSize + 5
            x: 5
            width: card.coverSize - 10
            Text {
                width: parent.width
                text: card.name
                color: card.textColor
                font.pixelSize: 15
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                visible: card.subtitle !== ""
                text: card.subtitle
                color: Qt.rgba(card.textColor.r, card.textColor.g, card.textColor.b, 0.7)
                font.pixelSize: 13
                elide: Text.ElideRight
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: { card.forceActiveFocus(); card.activated() }
        }
    }
}
