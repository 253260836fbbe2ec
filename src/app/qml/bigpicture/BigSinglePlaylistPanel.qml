import QtQuick
import Vestrel

// The big-picture page of one playlist.
BigSongListWithCoverPanel {
}
