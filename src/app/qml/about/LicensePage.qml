import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Vestrel

// The licence page of the settings: every licence text the program carries, by package,
// with a search over the package names. On the desktop the names are a selectable list
// beside the selected package's texts; in a narrow window each name expands in place.
Item {
    id: page
    objectName: "licensePage"

    property Layer shownLayer
    readonly property bool narrow: PageRoutes.isTooNarrow(Window.width)
    readonly property alias controller: licenses

    LicensePageController {
        id: licenses
        objectName: "licenses"
        Component.onCompleted: load()
    }

    // Phone form.
    Loader {
        anchors.fill: parent
        active: page.narrow
        sourceComponent: NarrowPageFrame {
            label: "settings"
            body: phoneList
            actions: CollapsibleSearchField {
                objectName: "licenseSearch"
                hintText: L10n.text.searchLicenses
                followCurrentSong: true
                onTextChanged: licenses.searchText = text
            }
        }
    }

    Component {
        id: phoneList
        ListView {
            objectName: "licenseList"
            leftMargin: 5
            clip: true
            model: licenses.shownPackages
            footer: Item { width: 1; height: 90 }
            delegate: Column {
                id: row
                required property string modelData
                property bool expanded: false
                width: ListView.view.width - 5

                ItemDelegate {
                    objectName: "licenseRow:" + row.modelData
                    width: parent.width
                    height: 48
                    onClicked: row.expanded = !row.expanded
                    background: null
                    contentItem: RowLayout {
                        Text {
                            Layout.fillWidth: true
                            text: row.modelData
                            color: ColorManager.textColor.value
                            font.pixelSize: 15
                            elide: Text.ElideRight
                        }
                        MaterialIcon {
                            name: row.expanded ? "expand_less" : "expand_more"
                            color: ColorManager.iconColor.value
                        }
                    }
                }
                Loader {
                    width: parent.width
                    height: row.expanded ? 500 : 0
                    active: row.expanded
                    sourceComponent: LicenseDetail {
                        objectName: "licenseDetail"
                        paragraphs: licenses.paragraphsOf(row.modelData)
                    }
                }
            }
        }
    }

    // Desktop form.
    Loader {
        anchors.fill: parent
        active: !page.narrow
        sourceComponent: Column {
            TitleBar {
                id: titleBar
                objectName: "titleBar"
                width: parent.width
                isMainPage: true
                hasBack: true
                hintText: L10n.text.searchLicenses
                onSearchTextChanged: licenses.searchText = searchText
                onBack: LayersManager.closeDetail("settings")
            }

            Item { width: 1; height: 10 }

            RowLayout {
                x: 20
                width: parent.width - 40
                height: parent.height - 75 - 10
                spacing: 0

                ListView {
                    objectName: "packageList"
                    Layout.fillHeight: true
                    Layout.preferredWidth: parent.width * 2 / 7
                    clip: true
                    model: licenses.shownPackages
                    delegate: ItemDelegate {
                        id: packageRow
                        required property string modelData
                        objectName: "packageRow:" + modelData
                        width: ListView.view.width
                        height: 44
                        leftPadding: 20
                        rightPadding: 20
                        onClicked: licenses.selectedPackage = modelData
                        background: Rectangle {
                            x: 10
                            width: parent.width - 20
                            height: parent.height
                            radius: 10
                            color: licenses.selectedPackage === packageRow.modelData ? ColorManager.selectedItemColor.value
                                                                         : "transparent"
                        }
                        contentItem: Text {
                            text: packageRow.modelData
                            color: ColorManager.textColor.value
                            font.pixelSize: 15
                            elide: Text.ElideRight
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                }

                Divider {
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    isVertical: true
                    thickness: 0.5
                }

                LicenseDetail {
                    objectName: "licenseDetail"
                    Layout.fillHeight: true
                    Layout.fillWidth: true
                    paragraphs: licenses.selectedParagraphs
                }
            }
        }
    }
}
