import QtQuick
import Vestrel

// A round glyph button of the mini player, in its foreground colour.
IconToolButton {
    iconColor: ColorManager.miniViewForegroundColor.value
    iconSize: 25
}
