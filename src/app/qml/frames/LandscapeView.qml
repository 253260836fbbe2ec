import QtQuick
import Vestrel

// The desktop form: the sidebar at the left, the current root page beside it on the panel
// colour (every root made so far stays built, only the current one shows), the bottom
// control across the whole width, and in the vivid theme the blurred page background
// behind everything.
Item {
    id: frame
    objectName: "landscapeView"

    // The bar under the pages (the bottom control); none leaves the pages the whole height.
    property Component bottomControl: Component { BottomControl {} }

    FrameBackdrop {
        anchors.fill: parent
    }

    Item {
        id: workArea
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bottomSlot.top

        Sidebar {
            id: sidebar
            objectName: "sidebar"
            height: parent.height
        }

        Rectangle {
            id: content
            objectName: "contentArea"
            anchors.left: sidebar.right
            anchors.right: parent.right
            height: parent.height
            color: ColorManager.panelColor.value
            Behavior on color { ColorAnimation { duration: 200 } }

            RootLayerStack {
                anchors.fill: parent
            }

            SyncStatusBar {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 16
            }
        }
    }

    Loader {
        id: bottomSlot
        objectName: "bottomControlSlot"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: item ? (item as Item).implicitHeight : 0
        sourceComponent: frame.bottomControl
    }
}
