import QtQuick
import Vestrel

// The frameless window's own resize edges and corners; off while maximised or in full
// screen.
Item {
    id: frame

    property int thickness: 6
    property int corner: 12

    enabled: !MainWindow.maximized && !MainWindow.fullScreen

    component Edge: MouseArea {
        required property int edges
        acceptedButtons: Qt.LeftButton
        cursorShape: {
            const horizontal = edges & (Qt.LeftEdge | Qt.RightEdge)
            const vertical = edges & (Qt.TopEdge | Qt.BottomEdge)
            if (horizontal && vertical)
                return (edges === (Qt.LeftEdge | Qt.TopEdge) || edges === (Qt.RightEdge | Qt.BottomEdge))
                        ? Qt.SizeFDiagCursor : Qt.SizeBDiagCursor
            return horizontal ? Qt.SizeHorCursor : Qt.SizeVerCursor
        }
        onPressed: MainWindow.startResize(edges)
    }

    Edge { edges: Qt.TopEdge; x: frame.corner; width: parent.width - 2 * frame.corner; height: frame.thickness }
    Edge { edges: Qt.BottomEdge; x: frame.corner; y: parent.height - height; width: parent.width - 2 * frame.corner; height: frame.thickness }
    Edge { edges: Qt.LeftEdge; y: frame.corner; width: frame.thickness; height: parent.height - 2 * frame.corner }
    Edge { edges: Qt.RightEdge; x: parent.width - width; y: frame.corner; width: frame.thickness; height: parent.height - 2 * frame.corner }
    Edge { edges: Qt.LeftEdge | Qt.TopEdge; width: frame.corner; height: frame.corner }
    Edge { edges: Qt.RightEdge | Qt.TopEdge; x: parent.width - width; width: frame.corner; height: frame.corner }
    Edge { edges: Qt.LeftEdge | Qt.BottomEdge; y: parent.height - height; width: frame.corner; height: frame.corner }
    Edge { edges: Qt.RightEdge | Qt.BottomEdge; x: parent.width - width; y: parent.height - height; width: frame.corner; height: frame.corner }
}
