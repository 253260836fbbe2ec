import QtQuick
import Vestrel

// The big-picture strip's Most Played panel.
BigSongListPanel {
    kind: "frequently"
}
