import QtQuick
import Vestrel

// Mutes and unmutes; every speaker shares the remembered volume.
IconToolButton {
    id: button
    objectName: "speaker"

    property color color: ColorManager.iconColor.value

    VolumeControl {
        id: volume
        onVolumeChanged: speakerShown()
        Component.onCompleted: speakerShown()
    }

    iconSize: 25
    iconColor: button.color
    iconName: volume.muted ? "volume_off" : "volume_up"
    onClicked: volume.speakerPressed()
}
