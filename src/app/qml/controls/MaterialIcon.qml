import QtQuick

// One icon of the Material icon font, named as the font names it ("home", "close", ...):
// the font draws the name as its glyph.
Text {
    id: icon

    property string name
    property real size: 24

    text: name
    font.family: "Material Icons"
    font.pixelSize: size
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
}
