import QtQuick
import QtQuick.Shapes

// A single-colour icon drawn from an SVG path in a 24 x 24 box, scaled to `size`: one of
// the named icons below (`name`), or any `path`.
Item {
    id: root

    property string name
    property string path: paths[name] !== undefined ? paths[name] : ""
    property real size: 24
    property color color: "black"

    readonly property var paths: ({
        "back": "M20 11 H7.8 L13.4 5.4 L12 4 L4 12 L12 20 L13.4 18.6 L7.8 13 H20 Z",
        "folder": "M3 6.5 C3 5.1 4.1 4 5.5 4 H9.8 L12 6.2 H18.5 C19.9 6.2 21 7.3 21 8.7 "
                  + "V17.5 C21 18.9 19.9 20 18.5 20 H5.5 C4.1 20 3 18.9 3 17.5 Z",
        "delete": "M9 3 H15 V5 H20 V7 H4 V5 H9 Z M6 8.5 H18 L17 20 C16.9 20.6 16.4 21 15.8 21 "
                  + "H8.2 C7.6 21 7.1 20.6 7 20 Z",
        // A disc with the check cut out of it (odd-even fill).
        "checkCircle": "M12 2 A10 10 0 1 0 12 22 A10 10 0 1 0 12 2 Z "
                       + "M10 17 L5 12 L6.4 10.6 L10 14.2 L17.6 6.6 L19 8 Z"
    })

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
            PathSvg { path: root.path }
        }
    }
}
