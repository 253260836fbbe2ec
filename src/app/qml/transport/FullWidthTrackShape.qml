import QtQuick

// The thin slider track of the seek, volume and equalizer sliders: across the whole width,
// `trackHeight` high and centred, the active colour up to the thumb centre (`fraction` of
// the width) and the inactive colour after it, both rounded by half the height. The thumb
// sits on whole pixels: a position that moves it by a fraction of a pixel changes no item,
// so playing redraws the window only when the track's drawing changes.
Item {
    id: shape

    property real fraction: 0
    property real trackHeight: 4
    property color activeColor: "white"
    property color inactiveColor: Qt.rgba(0, 0, 0, 31 / 255)

    readonly property real thumbX: Math.round(Math.max(0, Math.min(1, fraction)) * width)

    Rectangle {
        objectName: "inactiveTrack"
        x: shape.thumbX
        width: shape.width - shape.thumbX
        height: shape.trackHeight
        anchors.verticalCenter: parent.verticalCenter
        radius: height / 2
        color: shape.inactiveColor
    }
    Rectangle {
        objectName: "activeTrack"
        width: shape.thumbX
        height: shape.trackHeight
        anchors.verticalCenter: parent.verticalCenter
        radius: height / 2
        color: shape.activeColor
    }
}
