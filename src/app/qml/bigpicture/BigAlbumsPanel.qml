import QtQuick
import Vestrel

// The big-picture strip's Albums panel.
BigCollectionPanel {
    kind: "albums"
}
