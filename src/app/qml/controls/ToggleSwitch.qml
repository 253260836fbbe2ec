import QtQuick
import Vestrel

// An on/off switch bound to an observable bool: a 45 x 20 track with a white 15 px knob
// that slides to the right while on; the track takes the switch colour while on and the
// switch-off colour while off (200 ms). An optional label before it shows `trueText` or `falseText`.
// A tap or an activation writes the negated value and then raises `changed`.
Row {
    id: mySwitch

    // The observable bool (a ValueNotifier).
    property ValueNotifier valueNotifier
    property string trueText: ""
    property string falseText: ""
    property bool useLyricsPageColor: false
    readonly property bool value: valueNotifier ? valueNotifier.value === true : false

    signal changed()

    function flip() {
        if (!valueNotifier)
            return
        valueNotifier.value = !value
        changed()
    }

    spacing: 5

    Text {
        objectName: "switchLabel"
        visible: mySwitch.trueText !== ""
        anchors.verticalCenter: parent.verticalCenter
        text: mySwitch.value ? mySwitch.trueText : mySwitch.falseText
        color: mySwitch.useLyricsPageColor ? ColorManager.lyricsPageForegroundColor.value
                                           : ColorManager.specificTextColor
        font.pixelSize: 14
    }

    FocusScaleBox {
        objectName: "switchControl"
        width: 45
        height: 20
        anchors.verticalCenter: parent.verticalCenter
        onTapped: mySwitch.flip()

        Rectangle {
            id: track
            width: 45
            height: 20
            radius: 10
            color: mySwitch.value ? ColorManager.switchColor.value : ColorManager.switchOffColor.value
            Behavior on color { ColorAnimation { duration: 200 } }

            Rectangle {
                objectName: "switchKnob"
                width: 15
                height: 15
                radius: 7.5
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
                x: mySwitch.value ? track.width - width - 4 : 4
                Behavior on x { NumberAnimation { duration: 200; easing.type: Easing.Linear } }
            }
        }
    }
}
