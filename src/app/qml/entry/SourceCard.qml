import QtQuick
import Qt5Compat.GraphicalEffects
import Vestrel

// One source on the first-launch screen: its picture (the folder sources' tinted with the
// icon colour) above its name, scaled to 60 % on a raised square card; the chosen source
// carries a check mark.
Rectangle {
    id: card

    required property string source
    property string label
    property bool tinted: source === "local" || source === "webdav"
    property bool chosen: false
    signal tapped()

    objectName: "sourceCard_" + source
    radius: 10
    color: Qt.lighter(DialogColors.panelColor, 1.04)
    border.width: 1
    border.color: Qt.rgba(0, 0, 0, 0.06)
    layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
    layer.effect: DropShadow {
        verticalOffset: 1
        radius: 6
        samples: 13
        color: Qt.rgba(0, 0, 0, 0.18)
    }

    Column {
        anchors.centerIn: parent
        scale: 0.6
        spacing: 8

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: card.width * 0.8
            height: width * 0.75

            Image {
                id: picture
                anchors.fill: parent
                source: "qrc:/assets/images/" + card.source + ".png"
                fillMode: Image.PreserveAspectFit
                sourceSize.height: 256
                visible: !card.tinted || tint.visible === false
            }
            ColorOverlay {
                id: tint
                anchors.fill: picture
                source: picture
                color: DialogColors.iconColor
                visible: card.tinted && GraphicsInfo.api !== GraphicsInfo.Software
            }
        }

        Text {
            objectName: "sourceCardLabel"
            anchors.horizontalCenter: parent.horizontalCenter
            text: card.label
            color: DialogColors.textColor
            font.pixelSize: 22
        }
    }

    PathIcon {
        objectName: "sourceCardCheck"
        visible: card.chosen
        name: "checkCircle"
        color: "black"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 8
        anchors.rightMargin: 8
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.tapped()
    }
}
