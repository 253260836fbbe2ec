import QtQuick
import Vestrel

// A thin themed line, horizontal (its `height` is the box, `thickness` the line) or
// vertical, with `indent` and `endIndent` left free at its two ends.
Item {
    id: divider

    // A ThemedColor role of the colour manager.
    property ThemedColor color: ColorManager.dividerColor
    property bool isVertical: false
    property real thickness: 1
    property real indent: 0
    property real endIndent: 0

    implicitWidth: isVertical ? 16 : 0
    implicitHeight: isVertical ? 0 : 16

    Rectangle {
        color: divider.color ? divider.color.value : "transparent"
        x: divider.isVertical ? (divider.width - width) / 2 : divider.indent
        y: divider.isVertical ? divider.indent : (divider.height - height) / 2
        width: divider.isVertical ? divider.thickness : Math.max(0, divider.width - divider.indent - divider.endIndent)
        height: divider.isVertical ? Math.max(0, divider.height - divider.indent - divider.endIndent) : divider.thickness
    }
}
