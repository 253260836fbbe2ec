import QtQuick
import Vestrel

// A 300 ms route whose transition the caller gives (its content binds to the route's
// `animationValue`), over a barrier of the caller's colour; a tap on the barrier closes it
// when the caller allows. The page below stays still.
PageRoute {
    id: route

    property color barrierColor: "transparent"
    property bool barrierDismissible: false

    forwardDuration: PageRoutes.noSecondaryRouteMs
    reverseDuration: PageRoutes.noSecondaryRouteMs
    curved: false

    Rectangle {
        objectName: "routeBarrier"
        parent: route
        z: -1
        anchors.fill: parent
        color: route.barrierColor
        opacity: route.animationValue

        MouseArea {
            anchors.fill: parent
            enabled: route.barrierDismissible
            onClicked: {
                if (route.navigator && route.navigator.currentRoute === route)
                    route.navigator.pop(false)
            }
        }
    }
}
