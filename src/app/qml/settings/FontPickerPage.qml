import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Window
import Vestrel

// The font picker under the settings root: the current font, then every family (imported
// ones first) previewed in its own typeface; a tap sets it after a confirmation. Restore
// Default, Add Font and Delete Font sit in the header on the desktop and behind the more
// button on the phone form. On the desktop the page shows only once the settings page
// beneath is hidden.
Item {
    id: page
    objectName: "fontPickerPage"

    property Layer shownLayer
    readonly property bool phone: PageRoutes.isTooNarrow(Window.width)
    readonly property ValueNotifier settingsVisible: LayersManager.visibleNotifier("settings")
    readonly property alias fonts: fonts

    opacity: !phone && settingsVisible && settingsVisible.value === true ? 0 : 1

    FontPickerController {
        id: fonts
        pageShown: page.visible
    }

    FileDialog {
        id: fileDialog
        objectName: "fontFileDialog"
        fileMode: FileDialog.OpenFiles
        nameFilters: ["Fonts (*.ttf *.otf *.ttc)"]
        onAccepted: fonts.addFontAction(selectedFiles)
    }

    function addFont() { fileDialog.open() }
    function deleteFont() { Dialogs.showAnimationDialog(deleteDialog, {"controller": fonts}) }

    Component { id: deleteDialog; FontDeleteDialogContent {} }

    component FontRow: ItemDelegate {
        id: row
        property string family
        property bool selectable: true
        // The page's form, worked out from the window as the page does.
        readonly property bool phone: PageRoutes.isTooNarrow(Window.width)
        width: parent ? parent.width : 0
        leftInset: phone ? 0 : 30
        rightInset: phone ? 0 : 30
        leftPadding: phone ? 16 : 30
        rightPadding: phone ? 16 : 30
        topPadding: phone ? 8 : 10
        bottomPadding: phone ? 8 : 10
        activeFocusOnTab: selectable
        hoverEnabled: selectable
        background: Rectangle {
            radius: 15
            color: row.selectable && (row.down || row.hovered || row.visualFocus)
                   ? Qt.rgba(ColorManager.selectedItemColor.value.r, ColorManager.selectedItemColor.value.g,
                             ColorManager.selectedItemColor.value.b, 0.45) : "transparent"
        }
    }

    component CurrentFontLine: Column {
        id: currentLine
        readonly property bool phone: PageRoutes.isTooNarrow(Window.width)
        spacing: 6
        Text {
            objectName: "currentFontLabel"
            width: parent.width
            text: L10n.text.currentFont + (currentLine.phone ? ": " : ":")
                  + (fonts.currentFamily !== "" ? fonts.currentFamily : L10n.text.defaultText)
            color: ColorManager.textColor.value
            font.pixelSize: 16
            font.bold: true
            elide: Text.ElideRight
        }
        FontPreview {
            width: parent.width
            family: fonts.currentFamily !== "" ? fonts.currentFamily : Qt.application.font.family
            name: ""
            stacked: currentLine.phone
            sample: fonts.previewText
        }
    }

    // Desktop
    Item {
        anchors.fill: parent
        visible: !page.phone

        TitleBar {
            id: titleBar
            objectName: "titleBar"
            width: parent.width
            isMainPage: true
            hintText: L10n.text.searchFonts
            hasBack: true
            hasScrollTop: true
            onBack: LayersManager.closeDetail("settings")
            onScrollTop: scrollTopAnimation.start()
            onSearchTextChanged: fonts.searchText = searchText
        }

        ListView {
            id: desktopList
            objectName: "fontList"
            anchors.top: titleBar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            clip: true
            // Each row carries the family and the picker it sets.
            model: Array.from(fonts.shownNames, family => ({"family": family, "fonts": fonts}))
            cacheBuffer: 400
            ScrollBar.vertical: ScrollBar {}

            NumberAnimation {
                id: scrollTopAnimation
                target: desktopList
                property: "contentY"
                to: desktopList.originY
                duration: 250
                easing.type: Easing.Linear
            }

            header: Column {
                width: ListView.view.width
                Item {
                    id: headerTile
                    objectName: "fontHeader"
                    width: parent.width
                    height: 80
                    readonly property bool roomForButtons: width - 60 - 50 - 16 - 120 >= 325
                    MaterialIcon {
                        id: headerIcon
                        x: 30
                        anchors.verticalCenter: parent.verticalCenter
                        name: "font_download"
                        size: 50
                        color: ColorManager.iconColor.value
                    }
                    Column {
                        anchors.left: headerIcon.right
                        anchors.leftMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            text: L10n.text.fonts
                            color: ColorManager.textColor.value
                            font.pixelSize: 20
                            font.bold: true
                        }
                        Text {
                            objectName: "fontCount"
                            text: L10n.count.fontCount(fonts.shownNames.length)
                            color: ColorManager.textColor.value
                            font.pixelSize: 12
                        }
                    }
                    Row {
                        objectName: "fontActions"
                        visible: headerTile.roomForButtons
                        anchors.right: parent.right
                        anchors.rightMargin: 30
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 5
                        Repeater {
                            model: [
                                {"key": "restoreDefault", "run": () => fonts.restoreDefaultAction()},
                                {"key": "addFont", "run": () => page.addFont()},
                                {"key": "deleteFont", "run": () => page.deleteFont()}
                            ]
                            Button {
                                id: actionButton
                                required property var modelData
                                objectName: "fontAction_" + modelData.key
                                padding: 10
                                text: L10n.text[modelData.key]
                                font.pixelSize: 14
                                contentItem: Text {
                                    text: actionButton.text
                                    font: actionButton.font
                                    color: ColorManager.textColor.value
                                    horizontalAlignment: Text.AlignHCenter
                                }
                                background: Rectangle { radius: 10; color: ColorManager.buttonColor.value }
                                onClicked: modelData.run()
                            }
                        }
                    }
                }
                Divider {
                    width: parent.width
                    height: 0.5
                    thickness: 0.5
                    indent: 30
                    endIndent: 30
                }
                Item { width: 1; height: 15 }
                CurrentFontLine {
                    x: 30
                    width: parent.width - 60
                }
                Item { width: 1; height: 15 }
            }

            delegate: FontRow {
                id: desktopRow
                required property var modelData
                readonly property FontPickerController fonts: modelData.fonts
                objectName: "fontRow_" + modelData.family
                family: modelData.family
                width: ListView.view.width
                contentItem: FontPreview { family: desktopRow.family; name: desktopRow.family; sample: desktopRow.fonts.previewText }
                onClicked: desktopRow.fonts.setFontAction(desktopRow.family)
            }
        }
    }

    // Phone
    NarrowPageFrame {
        anchors.fill: parent
        visible: page.phone
        label: "settings"
        actions: [
            CollapsibleSearchField {
                objectName: "fontSearch"
                hintText: L10n.text.searchFonts
                followCurrentSong: true
                onTextChanged: fonts.searchText = text
            },
            IconToolButton {
                objectName: "fontMore"
                iconName: "more_vert"
                onClicked: {
                    CenterOverlay.tryVibrate()
                    fonts.openActionSheet(page)
                }
            }
        ]
        body: Component {
            ListView {
                objectName: "fontListPhone"
                clip: true
                model: fonts.shownNames
                header: FontRow {
                    selectable: false
                    contentItem: CurrentFontLine {}
                }
                delegate: FontRow {
                    id: phoneRow
                    required property string modelData
                    family: modelData
                    contentItem: FontPreview { family: phoneRow.modelData; name: phoneRow.modelData; stacked: true; sample: fonts.previewText }
                    onClicked: fonts.setFontAction(modelData)
                }
            }
        }
    }
}
