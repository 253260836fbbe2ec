import QtQuick
import Vestrel

// What a list with nothing to show says in place of its rows: a title, an optional hint
// and, for an empty library, the ways to fill it (the music folders of a folder source,
// the connection of a server source, or a switch to another source).
Column {
    id: state
    objectName: "emptyState"

    property string title
    property string hint
    property bool offersSourceActions: false
    property color textColor: ColorManager.textColor.value

    visible: title !== ""
    spacing: 12
    topPadding: 40
    bottomPadding: 40

    SettingsListController {
        id: sources
    }
    readonly property bool folderSource: sources.sourceType === "local" || sources.sourceType === "webdav"

    MaterialIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        name: state.offersSourceActions ? "library_music" : "music_off"
        size: 48
        color: state.textColor
        opacity: 0.5
    }

    Text {
        objectName: "emptyStateTitle"
        width: state.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: state.title
        color: state.textColor
        font.pixelSize: 18
        font.bold: true
    }

    Text {
        objectName: "emptyStateHint"
        visible: text !== ""
        width: state.width
        leftPadding: 20
        rightPadding: 20
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: state.hint
        color: state.textColor
        opacity: 0.75
        font.pixelSize: 14
    }

    Row {
        objectName: "emptyStateActions"
        visible: state.offersSourceActions
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 12
        topPadding: 8

        RaisedButton {
            objectName: "emptyStateAddFolder"
            visible: state.folderSource
            text: L10n.text.addFolder
            onClicked: Dialogs.showAnimationDialog(foldersDialog, {})
        }
        RaisedButton {
            objectName: "emptyStateConnectServer"
            text: L10n.text.connectAServer
            onClicked: state.folderSource ? Dialogs.showAnimationDialog(sourceDialog, {"controller": sources})
                                          : Dialogs.showAnimationDialog(connectForm, {"source": sources.sourceType})
        }
    }

    Component { id: foldersDialog; ManageMusicFolders {} }
    Component { id: sourceDialog; SourceDialogContent {} }
    Component { id: connectForm; ConnectServerForm {} }
}
