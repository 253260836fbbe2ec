import QtQuick
import Vestrel

// The big-picture strip's Songs panel: every song of the library.
BigSongListPanel {
    kind: "songs"
}
