import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Vestrel

// The ten-band equalizer panel: one column per band (its gain, a vertical slider from
// -12 dB to 12 dB, its frequency) in a row that scrolls sideways, and Reset below. A moved
// slider sets its gain at once; the engine applies the gains a moment after the last move.
// Closing the panel drops an application still waiting.
Item {
    id: root
    objectName: "equalizerPanel"

    property DialogRequest dialog
    // The engine's equalizer; tests may hand in their own.
    property Equalizer equalizer: Playback.equalizer

    implicitWidth: 540
    implicitHeight: Math.min(Screen.width, Screen.height) < 600 ? 350 : 400

    Component.onDestruction: if (equalizer) equalizer.cancelPending()

    Flickable {
        id: bands
        objectName: "equalizerBands"
        x: 20
        y: 20 + 16
        width: root.width - 40
        height: root.height - 40 - 16 - 10 - resetButton.height
        contentWidth: bandRow.width
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        clip: true

        Row {
            id: bandRow
            height: bands.height
            Repeater {
                model: root.equalizer ? root.equalizer.frequencyLabels.length : 0
                Item {
                    id: band
                    required property int index
                    readonly property real gain: root.equalizer.gains[index]
                    width: 50
                    height: bandRow.height
                    Text {
                        id: gainText
                        objectName: "gainLabel_" + band.index
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: { band.gain; return root.equalizer.gainLabelOf(band.index) }
                        color: ColorManager.textColor.value
                        font.pixelSize: 12
                    }
                    Slider {
                        id: slider
                        objectName: "bandSlider_" + band.index
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: gainText.height + 15
                        width: 30
                        height: parent.height - gainText.height - freqText.height - 30
                        orientation: Qt.Vertical
                        from: -12
                        to: 12
                        value: band.gain
                        onMoved: root.equalizer.setGain(band.index, value)
                        background: Item {
                            x: slider.leftPadding + (slider.availableWidth - width) / 2
                            y: slider.topPadding
                            width: 4
                            height: slider.availableHeight
                            Rectangle {
                                anchors.fill: parent
                                radius: 2
                                color: Qt.rgba(0, 0, 0, 0.12)
                            }
                            Rectangle {
                                width: parent.width
                                y: slider.visualPosition * parent.height
                                height: parent.height - y
                                radius: 2
                                color: ColorManager.iconColor.value
                            }
                        }
                        handle: Rectangle {
                            x: slider.leftPadding + (slider.availableWidth - width) / 2
                            y: slider.topPadding + slider.visualPosition * (slider.availableHeight - height)
                            width: 20
                            height: 20
                            radius: 10
                            color: ColorManager.iconColor.value
                        }
                    }
                    Text {
                        id: freqText
                        objectName: "frequencyLabel_" + band.index
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        text: root.equalizer.frequencyLabels[band.index]
                        color: ColorManager.textColor.value
                        font.pixelSize: 12
                    }
                }
            }
        }
    }

    RaisedButton {
        id: resetButton
        objectName: "equalizerReset"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        text: L10n.text.reset
        backgroundColor: ColorManager.buttonColor.value
        onClicked: root.equalizer.reset()
    }
}
