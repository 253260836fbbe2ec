import QtQuick
import Vestrel

// The sleep timer's time left as hh:mm:ss; empty when no countdown runs.
Text {
    objectName: "remainTimesText"
    text: SleepTimer.remainTimesText
    font.pixelSize: 14
}
