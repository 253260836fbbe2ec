import QtQuick

// A page transition that slides its child in from the left, following the route's
// animation without a curve: place the page inside and bind `animation` to the route's
// `progress`.
Item {
    id: transition

    property real animation: 0
    default property alias child: slide.data

    clip: true

    Item {
        id: slide
        width: transition.width
        height: transition.height
        x: -transition.width * (1 - transition.animation)
    }
}
