import QtQuick
import Vestrel

// The play count of a Most Played tile: an outlined play icon (15) and the count.
Row {
    id: playCount
    objectName: "songPlayCount"

    property int count: 0

    spacing: 4
    MaterialIcon {
        anchors.verticalCenter: parent.verticalCenter
        name: "play_circle_outline"
        size: 15
        color: ColorManager.iconColor.value
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: playCount.count
        font.pixelSize: 13
        color: ColorManager.textColor.value
    }
}
