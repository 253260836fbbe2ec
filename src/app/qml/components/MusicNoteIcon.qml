import QtQuick
import QtQuick.Shapes

// A single-colour music note: the placeholder of a cover view without a picture.
Item {
    id: root

    property real size: 24
    property color color: "black"

    implicitWidth: size
    implicitHeight: size

    Shape {
        width: 24
        height: 24
        antialiasing: true
        transform: Scale {
            xScale: root.size / 24
            yScale: root.size / 24
        }

        ShapePath {
            fillColor: root.color
            strokeColor: "transparent"
            // A note head on the left, its stem and a flag to the right.
            PathSvg {
                path: "M11 3 H14 L20 5.5 V9 L14 7 V17 C14 19.2 12 21 9.5 21 C7 21 5 19.2 5 17 "
                      + "C5 14.8 7 13 9.5 13 C10.1 13 10.6 13.1 11 13.3 Z"
            }
        }
    }
}
