import QtQuick

// One page on a Navigator. Its animation runs from 0 (off) to 1 (fully in) over
// `forwardDuration` when it is pushed and back over `reverseDuration` when it is popped;
// a pop during the push turns the animation round where it stands. The kinds of route
// set `pageX`, `pageY`, `pageOpacity` and `pageScale` from `animationValue`.
Item {
    id: route

    // Set by the navigator.
    property Item navigator: null
    // The route pushed over this one, while there is one (also while it closes).
    property Item routeAbove: null

    property int forwardDuration: 0
    property int reverseDuration: forwardDuration
    // Once fully in, an opaque route hides the routes below it (they stay built).
    property bool opaque: true
    // The page below takes part in this route's transition (the zoom).
    property bool zoomsRouteBelow: false
    // The page's own transition, put on `animationValue` (linear time in `progress`).
    property bool curved: true

    property real progress: 0
    readonly property real animationValue: curved ? easeInOutCubic(progress) : progress
    // Set once the route has left the stack and plays its closing transition.
    property bool closing: false
    readonly property bool isComplete: progress >= 1 && !closing

    property real pageX: 0
    property real pageY: 0
    property real pageOpacity: 1
    property real pageScale: 1

    default property alias content: page.data

    // The route left the navigator's stack; `byUser` when a user gesture closed it.
    signal popped(bool byUser)
    // The closing transition has ended: the navigator destroys the route.
    signal closed()

    function easeInOutCubic(t) {
        return t < 0.5 ? 4 * t * t * t : 1 - Math.pow(-2 * t + 2, 3) / 2
    }

    // Runs the opening transition from where the animation stands.
    function open(immediate) {
        animation.stop()
        if (immediate || forwardDuration <= 0) {
            progress = 1
            return
        }
        animation.to = 1
        animation.duration = Math.max(1, Math.round(forwardDuration * (1 - progress)))
        animation.start()
    }

    // Runs the closing transition from where the animation stands, then reports `closed`.
    function close(immediate) {
        closing = true
        animation.stop()
        if (immediate || reverseDuration <= 0 || progress <= 0) {
            progress = 0
            closed()
            return
        }
        animation.to = 0
        animation.duration = Math.max(1, Math.round(reverseDuration * progress))
        animation.start()
    }

    anchors.fill: parent

    NumberAnimation {
        id: animation
        target: route
        property: "progress"
        easing.type: Easing.Linear
        onFinished: {
            if (route.closing)
                route.closed()
        }
    }

    // The effect of a zoom route pushed over this one.
    Item {
        objectName: "routeBelowEffect"
        anchors.fill: parent
        scale: route.routeAbove && route.routeAbove.zoomsRouteBelow
               ? 1 + 0.05 * route.routeAbove.animationValue : 1

        Item {
            id: page
            // A closing page takes no more input: it is on its way out.
            enabled: !route.closing
            width: route.width
            height: route.height
            x: route.pageX
            y: route.pageY
            opacity: route.pageOpacity
            scale: route.pageScale
        }
    }
}
