import QtQuick
import QtTest
import Vestrel

// The cover-flight cases' shared parts: items found by name or by flight tag, and a record of
// a flight's flyer (where it showed first, where it was placed last, the covers it joined).
TestCase {
    // The window content the cases look in.
    property Item scene

    function find(item, wanted) {
        if (!item || !item.visible)
            return null
        if (wanted(item))
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], wanted)
            if (found)
                return found
        }
        return null
    }
    function named(name) {
        return function (item) { return item.objectName === name }
    }
    function tagged(item) {
        return item.flightTag !== undefined && item.flightTag !== "" && item.flightHidden !== undefined
    }
    function rectOf(item) {
        return item.mapToItem(scene, 0, 0, item.width, item.height)
    }
    // The item's rectangle once it has held still for a while (a page switch or a list
    // that is still settling moves it).
    function stillRectOf(item) {
        let last = rectOf(item)
        let still = 0
        for (let tries = 0; still < 3 && tries < 60; ++tries) {
            wait(50)
            const now = rectOf(item)
            still = now.x === last.x && now.y === last.y && now.width === last.width
                    && now.height === last.height ? still + 1 : 0
            last = now
        }
        return last
    }
    function compareRect(actual, expected, what) {
        verify(actual !== null, what + ": no rectangle")
        const slack = 1.5
        verify(Math.abs(actual.x - expected.x) <= slack && Math.abs(actual.y - expected.y) <= slack
               && Math.abs(actual.width - expected.width) <= slack
               && Math.abs(actual.height - expected.height) <= slack,
               what + ": " + JSON.stringify(actual) + " is not " + JSON.stringify(expected))
    }
    function openDetails() {
        return LayersManager.currentRootLayer ? LayersManager.detailStack(LayersManager.currentRootLayer).length : 0
    }
    // Scrolls the vertical lists around `item` until it lies wholly in the window.
    function bringIntoView(item) {
        for (let p = item.parent; p; p = p.parent) {
            if (p.contentY === undefined || p.contentHeight <= p.height)
                continue
            const y = item.mapToItem(p.contentItem, 0, 0).y
            p.contentY = Math.max(0, Math.min(y - 20, p.contentHeight - p.height))
        }
    }
    // Closes the pages a failed case may have left open, then shows home.
    function closeAllPages() {
        const roots = ["home", "folders", "artists", "albums", "playlists"]
        for (const key of roots)
            LayersManager.closeDetail(key)
        tryVerify(function () {
            for (const key of roots) {
                LayersManager.switchRootLayer(key)
                if (openDetails() > 0)
                    return false
            }
            return true
        }, 3000, "no page is left open")
        LayersManager.switchRootLayer("home")
        wait(PageRoutes.detailRouteMs + 100)
    }
    function visibleFlight() {
        return find(scene, named("coverFlight"))
    }

    // Follows the flyer of `flight`: where it shows first, where it was last placed, and
    // the two covers it joined.
    function record(flight) {
        let flyer = null
        for (let i = 0; i < flight.children.length; ++i) {
            if (flight.children[i].objectName === "coverFlyer")
                flyer = flight.children[i]
        }
        verify(flyer !== null, "the flight layer has its flyer")
        const r = { flyer: flyer, first: null, last: null, from: null, to: null, closing: false, landed: false,
                    shown: false }
        r.onVisible = function () {
            if (flyer.visible) {
                r.shown = true
                r.first = rectOf(flyer)
                r.last = r.first
                r.from = flight.listCover
                r.to = flight.pageCover
                r.closing = flight.closing
            } else {
                r.landed = true
            }
        }
        r.onGeometry = function () {
            if (flyer.visible)
                r.last = rectOf(flyer)
        }
        flyer.visibleChanged.connect(r.onVisible)
        for (const signal of [flyer.xChanged, flyer.yChanged, flyer.widthChanged, flyer.heightChanged])
            signal.connect(r.onGeometry)
        return r
    }
    function stop(r) {
        r.flyer.visibleChanged.disconnect(r.onVisible)
        for (const signal of [r.flyer.xChanged, r.flyer.yChanged, r.flyer.widthChanged, r.flyer.heightChanged])
            signal.disconnect(r.onGeometry)
    }
}
