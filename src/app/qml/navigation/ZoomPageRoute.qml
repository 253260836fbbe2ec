import QtQuick
import Vestrel

// The route of the big-picture pages: a 600 ms zoom both ways. The page grows from 85 % to
// full size as it fades in; the page below grows a little meanwhile and settles back when
// this route closes.
PageRoute {
    forwardDuration: PageRoutes.zoomRouteMs
    reverseDuration: PageRoutes.zoomRouteMs
    zoomsRouteBelow: true
    pageScale: 0.85 + 0.15 * animationValue
    pageOpacity: Math.min(1, animationValue * 2)
}
