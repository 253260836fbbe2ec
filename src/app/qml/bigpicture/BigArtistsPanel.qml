import QtQuick
import Vestrel

// The big-picture strip's Artists panel.
BigCollectionPanel {
    kind: "artists"
}
