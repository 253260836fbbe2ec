import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// The phone-style form: the current root page over the whole window with the play bar
// floating 20 from the sides and 40 from the bottom; the sidebar opens as a drawer from the
// left (or the right, as set), and a newly selected page slides in from that side.
Item {
    id: frame
    objectName: "portraitView"

    // The floating play bar; none leaves the pages alone.
    property Component playBar: Component { PlayBar {} }
    readonly property bool endDrawer: PageRoutes.endDrawerNotifier.value === true
    readonly property alias drawer: drawer

    // Runs when a slide has ended (the page is in place).
    signal slideCompleted()

    FrameBackdrop {
        anchors.fill: parent
    }

    Rectangle {
        anchors.fill: parent
        color: ColorManager.panelColor.value
        Behavior on color { ColorAnimation { duration: 200 } }
    }

    RootLayerStack {
        id: pages
        objectName: "portraitPages"
        width: frame.width
        height: frame.height
        transform: Translate {
            id: slide
        }
    }

    SyncStatusBar {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: playBarSlot.top
        anchors.bottomMargin: 12
    }

    Loader {
        id: playBarSlot
        objectName: "playBarSlot"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.bottomMargin: 40
        height: item ? (item as Item).implicitHeight : 0
        sourceComponent: frame.playBar
    }

    // A newly selected page slides in from the drawer's side over 400 ms. The first page
    // shows at once.
    NumberAnimation {
        id: slideIn
        target: slide
        property: "x"
        from: (frame.endDrawer ? 1 : -1) * frame.width
        to: 0
        duration: FrameTimings.portraitSlideMs
        easing.type: Easing.OutCubic
        onFinished: frame.slideCompleted()
    }

    Connections {
        target: LayersManager.layersVersionNotifier
        function onChanged() {
            slideIn.restart()
        }
    }

    Connections {
        target: PageRoutes
        function onDrawerRequested(endSide) {
            drawer.open()
        }
    }

    // The drawer is a pop-up, drawn above everything in the window, the dialogs too: a dialog
    // opened from it (create, delete, adjust the sidebar) sends it away, so the dialog shows.
    readonly property int openDialogs: Dialogs.count
    onOpenDialogsChanged: {
        if (openDialogs > 0)
            drawer.close()
    }

    Drawer {
        id: drawer
        objectName: "portraitDrawer"
        width: 220
        height: frame.height
        edge: frame.endDrawer ? Qt.RightEdge : Qt.LeftEdge
        background: Rectangle {
            color: backgroundOfDrawer.color
        }

        FrameBackground {
            id: backgroundOfDrawer
        }

        Sidebar {
            objectName: "drawerSidebar"
            anchors.fill: parent
            waitsBeforeTap: true
            onBeforeTap: drawer.close()
        }
    }
}
