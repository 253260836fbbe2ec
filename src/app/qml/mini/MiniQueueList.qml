import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// A plain list of the play queue for the mini player's panel while the shared queue page
// is not there: title and artist per song, the playing one marked; a tap plays it.
ListView {
    id: queue

    model: AudioHandler.playQueueModel
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}
    delegate: ItemDelegate {
        required property int index
        required property string title
        required property string artist
        readonly property bool current: index === AudioHandler.currentIndex

        width: ListView.view.width
        height: 48
        leftPadding: 16
        rightPadding: 16
        onClicked: AudioHandler.playIndex(index)
        background: Rectangle {
            color: current ? ColorManager.miniViewSelectedItemColor.value : "transparent"
        }
        contentItem: Column {
            Text {
                width: parent.width
                text: title
                color: current ? ColorManager.miniViewHighlightTextColor.value : ColorManager.miniViewForegroundColor.value
                font.pixelSize: 14
                font.bold: current
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                text: artist
                color: ColorManager.miniViewForegroundColor.value
                opacity: 0.7
                font.pixelSize: 12
                elide: Text.ElideRight
            }
        }
    }
}
