import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// The source choice of the very first start: a card per source, the connection form and
// the music-folder manager of the chosen source (built afresh for each choice), and "Get
// Start". Centred, at most 650 wide, and scrollable even when it fits.
Rectangle {
    id: screen
    objectName: "firstLaunchView"

    required property SourceChoiceController choice
    readonly property bool folderSource: choice.source === "local" || choice.source === "webdav"

    color: DialogColors.panelColor

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(column.height, height + 1)
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: Math.min(650, flick.width)
            x: (flick.width - width) / 2

            Text {
                objectName: "chooseAMusicSource"
                width: column.width
                topPadding: 20
                leftPadding: 20
                rightPadding: 20
                bottomPadding: 20
                text: L10n.text.chooseAMusicSource
                color: DialogColors.textColor
                font.pixelSize: 24
                font.bold: true
                wrapMode: Text.Wrap
            }

            Grid {
                id: cards
                objectName: "sourceCards"
                readonly property real cardWidth: (width - (columns - 1) * spacing) / columns
                x: 20
                width: column.width - 40
                columns: column.width < 650 ? 2 : 4
                spacing: 5

                Repeater {
                    model: screen.choice.sources
                    SourceCard {
                        required property string modelData
                        source: modelData
                        width: cards.cardWidth
                        height: cards.cardWidth
                        label: {
                            L10n.text.local  // follows the language
                            return screen.choice.displayName(modelData)
                        }
                        chosen: screen.choice.source === modelData
                        onTapped: screen.choice.chooseSource(modelData)
                    }
                }
            }

            Item { width: 1; height: 20 }

            // Built afresh for every choice (`ready` goes false and back), once the new
            // library has read its folders.
            Loader {
                id: connectForm
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(360, column.width)
                active: screen.choice.ready && screen.choice.source !== "local"
                // The loader's width is the form's.
                sourceComponent: ConnectServerForm {
                    source: screen.choice.source
                    firstLaunch: true
                }
            }

            Loader {
                id: foldersForm
                anchors.horizontalCenter: parent.horizontalCenter
                active: screen.choice.ready && screen.folderSource
                sourceComponent: ManageMusicFolders {
                    firstLaunch: true
                }
            }

            Item { width: 1; height: 20 }

            RaisedButton {
                objectName: "getStartButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: L10n.text.getStart
                onClicked: screen.choice.getStart()
            }

            Item { width: 1; height: 40 }
        }
    }

    WindowMoveArea {
        anchors.left: parent.left
        anchors.right: parent.right
        height: 20
    }
}
