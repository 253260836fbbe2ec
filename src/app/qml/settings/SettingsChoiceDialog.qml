import QtQuick
import QtQuick.Controls.Basic
import Qt5Compat.GraphicalEffects
import Vestrel

// The frame the source and servers dialogs share: 300 wide with insets of 10 and 15, a bold
// title in a 35-pixel box, then one row per source kind with its 30 x 30 picture (the
// folder kinds tinted with the icon colour) and name, a check mark on the `checkedKind`.
Item {
    id: root

    property DialogRequest dialog
    property string title
    property string checkedKind: ""
    readonly property var kinds: ["local", "webdav", "navidrome", "emby", "feiniu"]
    property var shownKinds: kinds

    signal chosen(string kind)

    function nameOf(kind) {
        return kind === "local" ? L10n.text.local
             : kind === "webdav" ? "WebDAV"
             : kind === "navidrome" ? "Navidrome"
             : kind === "emby" ? "Emby" : L10n.text.feiniuMusic
    }

    // A row's picture (the folder kinds tinted with the icon colour), name and check mark.
    component KindRowContent: Item {
        id: content
        property string kind
        property string name
        property bool checked
        Image {
            id: picture
            anchors.verticalCenter: parent.verticalCenter
            width: 30
            height: 30
            source: "qrc:/assets/images/" + content.kind + ".png"
            sourceSize.height: 60
            fillMode: Image.PreserveAspectFit
            visible: !tint.visible
        }
        ColorOverlay {
            id: tint
            anchors.fill: picture
            source: picture
            color: DialogColors.iconColor
            visible: (content.kind === "local" || content.kind === "webdav")
                     && GraphicsInfo.api !== GraphicsInfo.Software
        }
        Text {
            anchors.left: picture.right
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: content.name
            color: DialogColors.textColor
            font.pixelSize: 15
        }
        MaterialIcon {
            objectName: "choiceCheck"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: content.checked
            name: "check"
            size: 22
            color: DialogColors.iconColor
        }
    }

    implicitWidth: 300
    implicitHeight: column.implicitHeight + 30

    Column {
        id: column
        x: 10
        y: 15
        width: root.width - 20

        Item {
            width: parent.width
            height: 35
            Text {
                objectName: "dialogTitle"
                anchors.verticalCenter: parent.verticalCenter
                x: 6
                text: root.title
                color: DialogColors.textColor
                font.pixelSize: 18
                font.bold: true
            }
        }

        Repeater {
            // Each row carries its name, whether it is the checked one and what choosing it does.
            model: root.shownKinds.map(kind => ({
                "kind": kind,
                "name": root.nameOf(kind),
                "checked": kind === root.checkedKind,
                "choose": () => root.chosen(kind)
            }))
            ItemDelegate {
                id: row
                required property var modelData
                objectName: "choice_" + modelData.kind
                width: parent ? parent.width : 0
                height: 48
                activeFocusOnTab: true
                background: Rectangle {
                    radius: 8
                    color: row.down || row.hovered || row.visualFocus ? Qt.rgba(0.5, 0.5, 0.5, 0.18) : "transparent"
                }
                contentItem: KindRowContent {
                    kind: row.modelData.kind
                    name: row.modelData.name
                    checked: row.modelData.checked
                }
                onClicked: row.modelData.choose()
            }
        }
    }
}
