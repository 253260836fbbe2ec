import QtQuick
import Vestrel

// The tabs of the big-picture form's top bar, one per panel title: the current one filled,
// the focused one ringed (and drawn larger). Left and right step along the tabs, as the
// larger focused tab could make a geometric search skip its neighbour; at either end they go
// on to the bar's buttons.
Row {
    id: strip

    property var titles: []
    property int currentIndex: 0
    property color textColor: ColorManager.textColor.value
    // A tab was tapped or clicked.
    signal tabTapped(int index)
    // A tab took the focus: the bar brings it into view.
    signal tabFocused(Item tab)

    // The tab at `index`, or null past either end.
    function tabAt(index: int): Item { return tabs.itemAt(index) }

    spacing: 0

    Repeater {
        id: tabs
        model: strip.titles
        FocusScaleBox {
            id: tab
            required property int index
            required property string modelData
            // The strip itself: the repeater's tabs are its children.
            readonly property BigTabStrip owner: parent as BigTabStrip
            objectName: "bigTab_" + index
            readonly property bool current: tab.owner !== null && tab.owner.currentIndex === tab.index
            property string text: modelData
            readonly property color textColor: tab.owner ? tab.owner.textColor : ColorManager.textColor.value
            focus: index === 0
            showFocusColor: false  // the ring below is its focus colour
            onTapped: tab.owner.tabTapped(tab.index)
            function step(delta: int): bool {
                const next = tab.owner.tabAt(tab.index + delta)
                if (!next)
                    return false
                next.forceActiveFocus()
                return true
            }
            Keys.onLeftPressed: (event) => { event.accepted = step(-1) }
            Keys.onRightPressed: (event) => { event.accepted = step(1) }
            Gamepad.onIntentReceived: (event) => {
                if (event.intent === Gamepad.FocusLeft)
                    event.accepted = step(-1)
                else if (event.intent === Gamepad.FocusRight)
                    event.accepted = step(1)
            }
            onFocusGained: tab.owner.tabFocused(tab)
            Rectangle {
                width: label.implicitWidth + 28
                height: 46
                radius: 25
                color: tab.current ? ColorManager.selectedItemColor.value : "transparent"
                border.width: tab.activeFocus ? 2 : 0
                border.color: tab.textColor
                Behavior on color { ColorAnimation { duration: 200 } }
                Text {
                    id: label
                    anchors.centerIn: parent
                    text: tab.text
                    font.pixelSize: 19
                    font.weight: Font.Bold
                    color: tab.current ? tab.textColor : Qt.rgba(tab.textColor.r, tab.textColor.g, tab.textColor.b, 0.5)
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: { tab.forceActiveFocus(); tab.owner.tabTapped(tab.index) }
                }
            }
        }
    }
}
