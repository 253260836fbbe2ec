import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// The About page of the settings: the program's icon, name and version, links to the
// open-source licences, the privacy policy and the source repository, and the copyright
// line. A phone page in a narrow window, otherwise a desktop panel under the title bar.
Item {
    id: page

    property Layer shownLayer
    readonly property bool narrow: PageRoutes.isTooNarrow(Window.width)

    Loader {
        anchors.fill: parent
        active: page.narrow
        sourceComponent: NarrowPageFrame {
            label: "settings"
            title: L10n.text.about
            body: content
        }
    }

    Loader {
        anchors.fill: parent
        active: !page.narrow
        sourceComponent: Column {
            TitleBar {
                objectName: "titleBar"
                width: parent.width
                isMainPage: true
                hasBack: true
                onBack: LayersManager.closeDetail("settings")
            }

            Loader {
                width: parent.width
                height: parent.height - 75
                sourceComponent: content
            }
        }
    }

    Component {
        id: content
        Flickable {
            contentWidth: width
            contentHeight: column.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: column
                objectName: "aboutContent"
                width: Math.min(500, parent.width)
                anchors.horizontalCenter: parent.horizontalCenter

                Image {
                    objectName: "appIcon"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 72
                    height: 72
                    sourceSize.width: 144
                    sourceSize.height: 144
                    source: "qrc:/icons/vestrel.svg"
                }
                Item { width: 1; height: 12 }
                Text {
                    objectName: "appName"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: L10n.text.vestrel
                    color: ColorManager.highlightTextColor.value
                    font.pixelSize: 28
                    font.bold: true
                }
                Item { width: 1; height: 8 }
                Text {
                    objectName: "appVersion"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: AboutController.version
                    color: ColorManager.textColor.value
                    font.pixelSize: 14
                }
                Item { width: 1; height: 16 }
                AboutLinkTile {
                    objectName: "licenseTile"
                    width: parent.width
                    iconName: "description"
                    title: L10n.text.openSourceLicense
                    onClicked: LayersManager.openSettingsDetail("license")
                }
                AboutLinkTile {
                    objectName: "privacyTile"
                    width: parent.width
                    iconName: "privacy_tip"
                    title: L10n.text.privacyPolicy
                    onClicked: AboutController.openPrivacy()
                }
                AboutLinkTile {
                    objectName: "gitHubTile"
                    width: parent.width
                    iconName: "code"
                    title: "GitHub"
                    onClicked: AboutController.openGitHub()
                }
                Text {
                    objectName: "copyright"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: AboutController.copyright
                    color: ColorManager.textColor.value
                    font.pixelSize: 13
                    font.bold: true
                }
                Item { width: 1; height: 20 }
            }
        }
    }
}
