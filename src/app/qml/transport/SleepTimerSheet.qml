import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// The sleep-timer sheet (350 high): the pause-after-track switch, hour, minute and second
// wheels starting at the time left, then Close (no countdown) and Confirm. The countdown
// stands still while the sheet is open and runs on once it has closed.
BottomSheet {
    id: sheet
    objectName: "sleepTimerSheet"

    signal closeRequested()

    sheetHeight: 350

    TransportController { id: transport }

    // Taps on the sheet stay on it.
    MouseArea { anchors.fill: parent }

    Component.onCompleted: {
        const left = SleepTimer.remainTimes
        hours.currentIndex = Math.floor(left / 3600)
        minutes.currentIndex = Math.floor(left % 3600 / 60)
        seconds.currentIndex = left % 60
    }

    component Wheel: Tumbler {
        id: wheel
        property string unit
        width: 70
        height: 32 * 3
        visibleItemCount: 3
        delegate: Component {
            Text {
                required property int index
                text: (index < 10 ? "0" : "") + index
                color: ColorManager.specificTextColor
                font.pixelSize: 20
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                opacity: 1.0 - Math.abs(Tumbler.displacement) / 2
            }
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 10

        ToggleSwitch {
            objectName: "pauseAfterSwitch"
            anchors.horizontalCenter: parent.horizontalCenter
            valueNotifier: SleepTimer.pauseAfterCompletedValue
            trueText: L10n.text.pauseAfterCurrentTrack
            falseText: L10n.text.pauseAfterCurrentTrack
            useLyricsPageColor: transport.lyricsPageOpen
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4
            Wheel { id: hours; objectName: "hoursWheel"; model: 24 }
            Text { text: ":"; color: ColorManager.specificTextColor; font.pixelSize: 20; anchors.verticalCenter: parent.verticalCenter }
            Wheel { id: minutes; objectName: "minutesWheel"; model: 60 }
            Text { text: ":"; color: ColorManager.specificTextColor; font.pixelSize: 20; anchors.verticalCenter: parent.verticalCenter }
            Wheel { id: seconds; objectName: "secondsWheel"; model: 60 }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 30
            RaisedButton {
                objectName: "sleepTimerClose"
                text: L10n.text.close
                backgroundColor: ColorManager.specificButtonColor
                foregroundColor: ColorManager.specificTextColor
                onClicked: {
                    SleepTimer.closeTimer()
                    sheet.closeRequested()
                }
            }
            RaisedButton {
                objectName: "sleepTimerConfirm"
                text: L10n.text.confirm
                backgroundColor: ColorManager.specificButtonColor
                foregroundColor: ColorManager.specificTextColor
                onClicked: {
                    SleepTimer.confirm(hours.currentIndex, minutes.currentIndex, seconds.currentIndex)
                    sheet.closeRequested()
                }
            }
        }
    }
}
