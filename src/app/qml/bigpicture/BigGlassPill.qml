import QtQuick
import Vestrel

// The tinted, rounded pill the big-picture bars and back buttons sit on.
Rectangle {
    radius: 30
    color: ColorManager.glassColor.value
    clip: true
    Behavior on color { ColorAnimation { duration: 200 } }
}
