import QtQuick
import Vestrel

// Manage Servers: WebDAV and the three streaming servers; a row opens that server's
// connection form above this dialog, which stays open.
SettingsChoiceDialog {
    id: root
    objectName: "serversDialog"

    property SettingsListController controller

    title: L10n.text.manageServers
    shownKinds: ["webdav", "navidrome", "emby", "feiniu"]
    onChosen: kind => {
        if (!controller.refuseServerWhileBusy(kind))
            Dialogs.showAnimationDialog(connectForm, {"source": kind})
    }

    Component { id: connectForm; ConnectServerForm {} }
}
