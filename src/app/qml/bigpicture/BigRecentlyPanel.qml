import QtQuick
import Vestrel

// The big-picture strip's Recently Played panel.
BigSongListPanel {
    kind: "recently"
}
