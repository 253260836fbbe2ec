import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// The collapsible search field of a phone page's app bar: a search button that opens a
// dense field (30 high, rounded 15) filling the free width of the action row (`freeWidth`,
// given by the page frame's row or the page) inset 50 on its left; its clear
// button empties it, collapses it and takes the focus away. The fill follows the playing
// song's picture (`followCurrentSong`) or the page background.
Item {
    id: searchField

    property string hintText: ""
    property alias text: input.text
    property bool followCurrentSong: false
    // The picture the fill colour follows (a CoverPictureHandle), chosen by the page.
    property var picture: undefined
    property bool expanded: false
    // The room of the action row left by the bar's other buttons.
    property real freeWidth: parent && parent.freeWidth !== undefined ? parent.freeWidth : 270
    // Marks the field to the frame's action row, which leaves it out of the others' width.
    readonly property bool fillsActionRow: true

    signal edited()

    implicitWidth: expanded ? Math.max(120, freeWidth - 50) : openButton.implicitWidth
    implicitHeight: expanded ? 30 : openButton.implicitHeight

    IconToolButton {
        id: openButton
        objectName: "searchOpen"
        visible: !searchField.expanded
        anchors.verticalCenter: parent.verticalCenter
        iconName: "search"
        iconSize: 24
        onClicked: {
            searchField.expanded = true
            Qt.callLater(() => input.forceActiveFocus())
        }
    }

    Rectangle {
        objectName: "searchBox"
        visible: searchField.expanded
        anchors.fill: parent
        radius: 15
        color: {
            const c = ColorManager.mainPageSearchFieldColorFor(searchField.picture)
            return c !== undefined ? c : ColorManager.searchFieldColor.value
        }

        MaterialIcon {
            id: icon
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            name: "search"
            size: 18
            color: ColorManager.iconColor.value
        }

        TextField {
            id: input
            objectName: "searchInput"
            anchors.left: icon.right
            anchors.leftMargin: 4
            anchors.right: clear.left
            anchors.verticalCenter: parent.verticalCenter
            padding: 0
            background: null
            placeholderText: searchField.hintText
            placeholderTextColor: Qt.rgba(ColorManager.textColor.value.r, ColorManager.textColor.value.g,
                                          ColorManager.textColor.value.b, 0.6)
            color: ColorManager.textColor.value
            font.pixelSize: 13
            onTextEdited: searchField.edited()
            onActiveFocusChanged: TextFieldFocus.refresh(input)
        }

        IconToolButton {
            id: clear
            objectName: "searchClear"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            iconName: "close"
            iconSize: 16
            padding: 2
            implicitWidth: 26
            implicitHeight: 26
            focusPolicy: Qt.NoFocus
            onClicked: {
                searchField.expanded = false
                input.clear()
                input.focus = false
                searchField.forceActiveFocus()
                searchField.edited()
            }
        }
    }
}
