import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// The one page every layer shows until its screen exists: the page's name, a back button
// on a detail page, and on the settings pages the way to About and to the licences.
Item {
    id: page

    property Layer shownLayer
    // Shown without a layer (a form of the window that is not built yet).
    property string pageName

    readonly property string title: shownLayer
                                    ? (shownLayer.titleKey !== "" ? L10n.text[shownLayer.titleKey] : shownLayer.name)
                                    : pageName

    // Every desktop page carries the title bar with its page's controls.
    TitleBar {
        id: titleBar
        objectName: "titleBar"
        readonly property var config: TitleBarController.page(page.shownLayer)
        visible: !PageRoutes.isTooNarrow(Window.width)
        width: parent.width
        hintText: config.hintTextKey !== "" ? L10n.text[config.hintTextKey] : ""
        hasBack: config.hasBack
        hasScrollTop: config.hasScrollTop
        hasLocate: config.hasLocate
        onBack: LayersManager.closeDetail(page.shownLayer.rootKey)
    }

    Column {
        anchors.centerIn: parent
        spacing: 16

        Text {
            objectName: "placeholderTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.title
            color: ColorManager.textColor.value
            font.pixelSize: 24
            font.bold: true
        }

        Button {
            objectName: "placeholderBack"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: page.shownLayer !== null && !page.shownLayer.isRootLayer
            text: "\u2190"
            onClicked: LayersManager.closeDetail(page.shownLayer.rootKey)
        }

        Button {
            objectName: "placeholderNext"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: page.shownLayer !== null
                     && (page.shownLayer.kind === Layer.Kind.settings || page.shownLayer.kind === Layer.Kind.about)
            text: page.shownLayer && page.shownLayer.kind === Layer.Kind.settings ? L10n.text.about
                                                                          : L10n.text.openSourceLicense
            onClicked: LayersManager.openSettingsDetail(page.shownLayer.kind === Layer.Kind.settings ? "about" : "license")
        }
    }
}
