import QtQuick
import Vestrel

// The big-picture page of one music folder.
BigSongListWithCoverPanel {
}
