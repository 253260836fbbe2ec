import QtQuick
import Vestrel

// One horizontally scrolling row of the home page. While the pointer is over it, glass
// arrows scroll it by half the window width (one scroll at a time, 500 ms); the back arrow
// shows when the row is not at its start, the forward arrow when content lies beyond the
// right edge. A search brings the row back to its start.
Item {
    id: row

    property alias model: list.model
    property alias delegate: list.delegate
    property real leadingGap: 5
    property real spacing: 15
    // Where the arrows' top edge sits.
    property real arrowTop: 55
    property int searchVersion: 0
    readonly property alias list: list
    readonly property bool hovered: hover.hovered

    readonly property real step: Window.width / 2
    readonly property bool canGoBack: list.contentX - list.originX > 0.5
    readonly property bool canGoForward: list.contentX - list.originX + list.width < list.contentWidth - 0.5

    function scrollBy(delta) {
        if (scroll.running)
            return
        const maximum = Math.max(0, list.contentWidth - list.width)
        scroll.to = list.originX + Math.max(0, Math.min(list.contentX - list.originX + delta, maximum))
        scroll.start()
    }

    onSearchVersionChanged: {
        scroll.stop()
        list.positionViewAtBeginning()
    }

    ListView {
        id: list
        anchors.fill: parent
        orientation: ListView.Horizontal
        // The arrow keys move the focus between items (as the gamepad does), not the list.
        keyNavigationEnabled: false
        spacing: row.spacing
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        header: Item { width: row.leadingGap; height: 1 }
        cacheBuffer: 400
    }

    NumberAnimation {
        id: scroll
        target: list
        property: "contentX"
        duration: 500
        easing.type: Easing.InOutCubic
    }

    HoverHandler {
        id: hover
    }

    Repeater {
        model: [{ back: true }, { back: false }]
        Rectangle {
            required property var modelData
            objectName: modelData.back ? "rowBack" : "rowForward"
            visible: row.hovered && (modelData.back ? row.canGoBack : row.canGoForward)
            x: modelData.back ? 20 : row.width - 20 - width
            y: row.arrowTop
            width: 44
            height: 44
            radius: 30
            color: ColorManager.glassColor.value
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.35)

            IconToolButton {
                anchors.centerIn: parent
                iconName: parent.modelData.back ? "arrow_back" : "arrow_forward"
                iconSize: 20
                activeFocusOnTab: false
                onClicked: row.scrollBy(parent.modelData.back ? -row.step : row.step)
            }
        }
    }
}
