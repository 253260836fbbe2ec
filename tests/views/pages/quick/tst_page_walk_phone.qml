import QtQuick
import QtTest
import Vestrel

// The phone form driven by the keyboard alone: from home a card's page opens and closes,
// the drawer's menu button opens the sidebar, which leads to the folders page and its
// folder page and back home.
Item {
    id: top
    width: 400
    height: 800

    GamepadInputLayer {
        anchors.fill: parent
        focus: true
        onPopRouteRequested: if (LayersManager.currentRootLayer)
                                 LayersManager.closeDetail(LayersManager.currentRootLayer.rootKey)

        PortraitView {
            id: frame
            anchors.fill: parent
        }
    }

    TestCase {
        id: test
        name: "PhonePageWalk"
        when: windowShown

        property string currentKeyValue: LayersManager.currentRootLayer ? LayersManager.currentRootLayer.rootKey : ""

        function openDetails() {
            return LayersManager.detailStack(LayersManager.currentRootLayer).length
        }
        function tabTo(description, wanted) {
            for (let i = 0; i < 300; ++i) {
                const focused = top.Window.activeFocusItem
                if (focused && wanted(focused))
                    return focused
                keyClick(Qt.Key_Tab)
            }
            fail("Tab never reaches " + description)
        }
        function named(name) {
            return function (item) { return item.objectName === name }
        }
        function openRootFromDrawer(key) {
            tabTo("the menu button", named("appBarMenu"))
            keyClick(Qt.Key_Return)
            tryVerify(function () { return frame.drawer.opened }, 2000, "the drawer opens")
            tabTo("the drawer row " + key, named("sidebar_" + key))
            keyClick(Qt.Key_Return)
            tryCompare(test, "currentKeyValue", key, 3000)
            tryVerify(function () { return !frame.drawer.visible }, 2000, "the drawer closes")
        }
        function openAndClose(description, wanted) {
            tabTo(description, wanted)
            keyClick(Qt.Key_Return)
            tryVerify(function () { return openDetails() === 1 }, 3000, description + " opens a page")
            wait(PageRoutes.detailRouteMs + 100)
            keyClick(Qt.Key_Escape)
            tryVerify(function () { return openDetails() === 0 }, 3000, "Escape closes it")
            wait(PageRoutes.detailRouteMs + 100)
        }

        function test_walk() {
            tryCompare(test, "currentKeyValue", "home", 2000)
            openAndClose("an album card", function (item) {
                return item.objectName === "homeCover" && item.parent.name === "Night Drive"
            })
            openRootFromDrawer("folders")
            openAndClose("the music folder", function (item) {
                return item.objectName === "folderRow" && item.modelData.path.indexOf("fixtures") >= 0
            })
            openRootFromDrawer("home")
            compare(openDetails(), 0)
        }
    }
}
