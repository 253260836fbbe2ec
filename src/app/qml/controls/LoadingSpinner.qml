import QtQuick
import QtQuick.Shapes

// A circular progress spinner: an arc that turns and grows and shrinks as it goes.
Item {
    id: spinner

    property color color: "white"
    property real strokeWidth: 4
    property bool running: visible

    implicitWidth: 36
    implicitHeight: 36

    // Length of the arc in degrees, breathing between a short and a long stroke.
    property real sweep: 40
    SequentialAnimation on sweep {
        running: spinner.running
        loops: Animation.Infinite
        NumberAnimation { from: 40; to: 280; duration: 700; easing.type: Easing.InOutCubic }
        NumberAnimation { from: 280; to: 40; duration: 700; easing.type: Easing.InOutCubic }
    }

    Shape {
        id: shape
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4

        ShapePath {
            strokeColor: spinner.color
            strokeWidth: spinner.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: spinner.width / 2
                centerY: spinner.height / 2
                radiusX: (spinner.width - spinner.strokeWidth) / 2
                radiusY: (spinner.height - spinner.strokeWidth) / 2
                startAngle: -90
                sweepAngle: spinner.sweep
            }
        }

        RotationAnimator on rotation {
            running: spinner.running
            loops: Animation.Infinite
            from: 0
            to: 360
            duration: 1100
        }
    }
}
