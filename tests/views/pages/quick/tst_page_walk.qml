import QtQuick
import QtTest
import Vestrel

// The desktop form driven by the keyboard alone: Tab and the arrow keys (the gamepad's
// directions) move the focus, Enter opens what has it, Escape closes the page on top. The walk visits every root of the sidebar, opens the
// detail pages that the home, folders, artists, albums and playlists pages offer and ends on the home page it started
// from, with no page left open.
Item {
    id: top
    width: 1280
    height: 800

    GamepadInputLayer {
        anchors.fill: parent
        focus: true
        onPopRouteRequested: if (LayersManager.currentRootLayer)
                                 LayersManager.closeDetail(LayersManager.currentRootLayer.rootKey)

        LandscapeView {
            anchors.fill: parent
        }
    }

    TestCase {
        id: test
        name: "PageWalk"
        when: windowShown

        function currentKey() {
            return LayersManager.currentRootLayer ? LayersManager.currentRootLayer.rootKey : ""
        }
        function openDetails() {
            return LayersManager.detailStack(LayersManager.currentRootLayer).length
        }

        // Presses Tab until the focused item satisfies `wanted`.
        function tabTo(description, wanted) {
            for (let i = 0; i < 500; ++i) {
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
        function enter() { keyClick(Qt.Key_Return) }

        function openRoot(key) {
            tabTo("the sidebar row " + key, named("sidebar_" + key))
            enter()
            tryCompare(test, "currentKeyValue", key, 2000)
        }
        property string currentKeyValue: LayersManager.currentRootLayer ? LayersManager.currentRootLayer.rootKey : ""

        // Enter on the focused item opens one detail page; Escape closes it again.
        function openAndClose(description, wanted, titleOf) {
            const pageTitle = titleOf(tabTo(description, wanted))
            enter()
            tryVerify(function () { return openDetails() === 1 }, 3000, description + " opens a page")
            tryVerify(function () {
                const title = findTitle(top)
                return title !== null && title.text === pageTitle
            }, 3000, "the page shows " + pageTitle)
            keyClick(Qt.Key_Escape)
            tryVerify(function () { return openDetails() === 0 }, 3000, "Escape closes " + pageTitle)
        }
        function findTitle(item) {
            if (!item.visible)
                return null
            if (item.objectName === "songListTitle")
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findTitle(item.children[i])
                if (found)
                    return found
            }
            return null
        }

        function test_walk() {
            tryCompare(test, "currentKeyValue", "home", 2000)

            // Home: an album card, a playlist card, then each row title.
            openAndClose("the first album card", function (item) {
                return item.objectName === "homeCover" && item.parent.name === "Blue Horizons"
            }, function (item) { return item.parent.name })
            openAndClose("the Road Trip card", function (item) {
                return item.objectName === "homeCover" && item.parent.name === "Road Trip"
            }, function (item) { return item.parent.name })
            // The arrow keys (the gamepad's directions) step between cards and into the song
            // rows below them.
            const first = tabTo("the first album card", function (item) {
                return item.objectName === "homeCover" && item.parent.name === "Blue Horizons"
            })
            wait(200)  // the home page, shown again after the closed page, settles first
            keyClick(Qt.Key_Right)
            const second = top.Window.activeFocusItem
            compare(second.objectName, "homeCover")
            compare(second.parent.name, "Echoes")
            keyClick(Qt.Key_Down)
            compare(top.Window.activeFocusItem.objectName, "homeSong")
            keyClick(Qt.Key_Up)
            compare(top.Window.activeFocusItem.objectName, "homeTitleButton_frequently")
            verify(first !== null)

            const titles = [["albums", "albums"], ["frequently", "frequently"], ["recently", "recently"],
                            ["playlists", "playlists"]]
            for (const [button, key] of titles) {
                openRoot("home")
                tabTo("the title " + button, named("homeTitleButton_" + button))
                enter()
                tryCompare(test, "currentKeyValue", key, 2000)
            }

            // Folders: the music folder's page.
            openRoot("folders")
            openAndClose("the first folder row", function (item) {
                return item.objectName === "folderRow" && item.index === 0
            }, function (item) { return item.modelData.path })

            // The artists, albums and playlists pages: the first cover of each opens its page.
            for (const key of ["artists", "albums", "playlists"]) {
                openRoot(key)
                openAndClose("the first cover on " + key, named("collectionCover"),
                             function (item) { return item.parent.name })
            }

            // The other roots of the sidebar.
            for (const key of ["songs", "frequently", "recently", "_Favorite", "_Road Trip", "_Empty"])
                openRoot(key)
            // The settings page through the title bar's button.
            tabTo("the settings button", named("titleBar_settings"))
            enter()
            tryCompare(test, "currentKeyValue", "settings", 2000)

            // Back where the walk started, with nothing left open anywhere.
            openRoot("home")
            compare(openDetails(), 0)
            tabTo("the first album card again", named("homeCover"))
        }
    }
}
