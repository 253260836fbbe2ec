import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// The 75-high bar at the top of every desktop page: the window's drag area (a double tap
// maximises or restores it, except in full screen), the page's back button and search
// field, its scroll-to-top and locate buttons, the settings and big-picture buttons and
// the window buttons. On the desktop lyrics page (`isMainPage` false) it holds the close
// arrow, the full-screen toggle and the window buttons in the lyrics page's colour.
Item {
    id: bar

    property bool isMainPage: true
    // Without a hint there is no search field.
    property string hintText: ""
    property bool hasBack: false
    property bool hasScrollTop: false
    property bool hasLocate: false
    property alias searchText: searchInput.text
    readonly property alias searchField: searchInput

    signal back()
    signal scrollTop()
    signal locate()
    // The lyrics page's close arrow.
    signal closeLyricsPage()

    readonly property color iconColor: isMainPage ? ColorManager.iconColor.value
                                                  : ColorManager.lyricsPageForegroundColor.value
    readonly property var controls: TitleBarController.controlsFor({
        "isMainPage": isMainPage, "hintTextKey": hintText, "hasBack": hasBack,
        "hasScrollTop": hasScrollTop, "hasLocate": hasLocate
    }, MainWindow.maximized, MainWindow.fullScreen)

    function has(name) { return controls.indexOf(name) >= 0 }

    implicitHeight: 75
    height: 75

    WindowMoveArea {
        anchors.fill: parent
        // A tap outside the search field takes its focus.
        onPressed: (mouse) => { if (searchInput.activeFocus) bar.forceActiveFocus(); mouse.accepted = true }
    }

    Row {
        id: leftRow
        anchors.left: parent.left
        anchors.leftMargin: 30
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0

        IconToolButton {
            objectName: "titleBarBack"
            visible: bar.has("back")
            iconName: "arrow_back_ios_new"
            iconSize: 20
            iconColor: bar.iconColor
            // Keeps its place on a root page, so the search field stands still.
            opacity: bar.hasBack ? 1 : 0
            enabled: bar.hasBack
            onClicked: bar.back()
        }

        IconToolButton {
            objectName: "titleBarCloseLyrics"
            visible: bar.has("close")
            iconName: "keyboard_arrow_down"
            iconSize: 26
            iconColor: bar.iconColor
            onClicked: bar.closeLyricsPage()
        }

        Item {
            visible: bar.isMainPage
            width: 10
            height: 1
        }

        Rectangle {
            id: searchBox
            objectName: "titleBarSearch"
            visible: bar.has("search")
            anchors.verticalCenter: parent.verticalCenter
            // 260 wide, narrower when the buttons on the right would cover it.
            width: Math.max(120, Math.min(260, rightRow.x - leftRow.x - x - 16))
            height: 40
            radius: 10
            color: ColorManager.searchFieldColor.value
            Behavior on color { ColorAnimation { duration: 200 } }

            MaterialIcon {
                id: searchIcon
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                size: 20
                color: ColorManager.iconColor.value
            }

            TextField {
                id: searchInput
                objectName: "titleBarSearchInput"
                anchors.left: searchIcon.right
                anchors.leftMargin: 6
                anchors.right: clearButton.visible ? clearButton.left : parent.right
                anchors.rightMargin: clearButton.visible ? 0 : 10
                anchors.verticalCenter: parent.verticalCenter
                padding: 0
                leftPadding: 0
                rightPadding: 0
                placeholderText: bar.hintText
                placeholderTextColor: Qt.rgba(ColorManager.textColor.value.r, ColorManager.textColor.value.g,
                                              ColorManager.textColor.value.b, 0.6)
                color: ColorManager.textColor.value
                selectionColor: Qt.rgba(color.r, color.g, color.b, 50 / 255)
                selectedTextColor: color
                font.pixelSize: 14
                verticalAlignment: TextInput.AlignVCenter
                background: null
                onActiveFocusChanged: TextFieldFocus.refresh(searchInput)
            }

            IconToolButton {
                id: clearButton
                objectName: "titleBarSearchClear"
                // The clear button shows while there is text.
                visible: searchInput.text !== ""
                anchors.right: parent.right
                anchors.rightMargin: 2
                anchors.verticalCenter: parent.verticalCenter
                iconName: "close"
                iconSize: 20
                iconColor: ColorManager.iconColor.value
                focusPolicy: Qt.NoFocus
                onClicked: searchInput.clear()
            }
        }

        IconToolButton {
            objectName: "titleBarFullScreen"
            visible: bar.has("fullScreen")
            iconName: MainWindow.fullScreen ? "fullscreen_exit" : "fullscreen"
            iconColor: bar.iconColor
            onClicked: MainWindow.setFullScreen(!MainWindow.fullScreen)
        }
    }

    Row {
        id: rightRow
        objectName: "titleBarButtons"
        anchors.right: parent.right
        anchors.rightMargin: 30
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Repeater {
            model: TitleBarController.rowButtonsFor(bar.controls)

            IconToolButton {
                required property var modelData
                objectName: "titleBar_" + modelData.name
                iconColor: bar.iconColor
                iconSize: 20
                iconName: modelData.icon
                onClicked: {
                    const action = TitleBarController.press(modelData.name)
                    if (action === TitleBarController.Action.scrollTop)
                        bar.scrollTop()
                    else if (action === TitleBarController.Action.locate)
                        bar.locate()
                }
            }
        }
    }
}
