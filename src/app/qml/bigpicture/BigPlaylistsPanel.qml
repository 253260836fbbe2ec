import QtQuick
import Vestrel

// The big-picture strip's Playlists panel, the favourites first.
BigCollectionPanel {
    kind: "playlists"
}
