import QtQuick
import Vestrel

// The cover that flies between a list and the page opened from it. When a route opens on
// `navigator`, its first shown cover with a flight tag (`CoverArt.flightTag`) is paired with
// a shown cover of the same tag below it (in `scope`, else in the route under it); a copy of
// the destination's cover then flies from the list's cover to the page's as the route opens,
// and back as it closes, following the route's own animation, with both covers hidden
// meanwhile. A route opened or closed at once, or one without a tagged cover or without a
// partner in view below, has no flight. Like a page's own transition, the page's cover is
// measured where the page comes to rest, not where its slide has carried it.
Item {
    id: flight
    objectName: "coverFlight"

    property Navigator navigator: null
    // Where the list covers live when they are not on the route below (the forms under the
    // lyrics page).
    property Item scope: null

    // The running flight: the route that drives it, the cover in the list (where the route's
    // animation value is 0) and the cover on the page (where it is 1). The destination is the
    // page's cover while the route opens and the list's while it closes.
    property PageRoute route: null
    property CoverArt listCover: null
    property CoverArt pageCover: null
    property bool closing: false
    readonly property bool flying: route !== null && listCover !== null && pageCover !== null
    readonly property CoverArt destination: closing ? listCover : pageCover

    // A route whose covers were not built or laid out yet when it moved: looked for again on
    // its next few frames.
    property PageRoute pendingRoute: null
    property Item pendingBelow: null
    property bool pendingClosing: false
    property int pendingTries: 0
    readonly property int maxPendingTries: 4

    z: 999999

    // The route went away under a flight.
    onRouteChanged: if (!route && flyer.visible) land()

    Connections {
        target: flight.navigator
        function onRoutePushed(route, immediate) {
            if (immediate) {
                flight.land()
                return
            }
            const routes = flight.navigator.routes
            flight.start(route, routes.length > 1 ? routes[routes.length - 2] : null, false)
        }
        function onRoutePopped(route, immediate) {
            if (immediate) {
                flight.land()
                return
            }
            // A route closing while it still opens turns its flight round.
            if (flight.flying && flight.route === route) {
                flight.closing = true
                flight.dress()
                flight.place()
                return
            }
            flight.start(route, flight.navigator.currentRoute, true)
        }
    }

    Connections {
        target: flight.route
        function onProgressChanged() {
            if (!flight.route)
                return
            // The flyer comes to rest on its destination before the cover takes its place.
            flight.place()
            if (flight.closing ? flight.route.progress <= 0 : flight.route.progress >= 1)
                flight.land()
        }
        function onClosed() { flight.land() }
    }

    Connections {
        target: flight.pendingRoute
        function onProgressChanged() {
            const route = flight.pendingRoute
            if (!route)
                return
            if (flight.begin(route, flight.pendingBelow, flight.pendingClosing)
                    || ++flight.pendingTries >= flight.maxPendingTries)
                flight.pendingRoute = null
        }
    }

    function start(route, below, closing) {
        land()
        if (!begin(route, below, closing)) {
            pendingRoute = route
            pendingBelow = below
            pendingClosing = closing
            pendingTries = 0
        }
    }

    // Pairs the covers and shows the flyer; false when there is no pair (yet).
    function begin(route, below, closing) {
        const page = findCover(route, "", false)
        if (!page)
            return false
        const list = findCover(scope ? scope : below, page.flightTag, true)
        if (!list)
            return false
        land()
        flight.route = route
        listCover = list
        pageCover = page
        flight.closing = closing
        list.flightHidden = true
        page.flightHidden = true
        dress()
        place()
        flyer.visible = true
        return true
    }

    function land() {
        pendingRoute = null
        if (listCover)
            listCover.flightHidden = false
        if (pageCover)
            pageCover.flightHidden = false
        flyer.visible = false
        route = null
        listCover = null
        pageCover = null
        closing = false
    }

    // The flyer draws the destination's cover at the destination's size, scaled to its box.
    function dress() {
        const to = destination
        if (!to)
            return
        flyingCover.size = Math.max(1, to.width)
        flyingCover.radius = to.radius
        flyingCover.color = to.color
        flyingCover.iconColor = to.iconColor
        flyingCover.picture = to.picture
    }

    function place() {
        if (!flying)
            return
        const a = listCover.mapToItem(flight, 0, 0, listCover.width, listCover.height)
        const b = restingRect(pageCover)
        const v = route.animationValue
        flyer.x = a.x + (b.x - a.x) * v
        flyer.y = a.y + (b.y - a.y) * v
        flyer.width = a.width + (b.width - a.width) * v
        flyer.height = a.height + (b.height - a.height) * v
        flyingCover.scale = flyer.width / flyingCover.size
    }

    // The cover's rectangle with its route's slide taken away.
    function restingRect(cover) {
        const r = cover.mapToItem(route, 0, 0, cover.width, cover.height)
        const origin = route.mapToItem(flight, 0, 0)
        return Qt.rect(origin.x + r.x - route.pageX, origin.y + r.y - route.pageY, r.width, r.height)
    }

    // The first shown cover at or below `item` with the flight tag `tag` (any tag when
    // empty); with `inView`, only one that some of the window shows.
    function findCover(item, tag, inView) {
        if (!item || !item.visible)
            return null
        const own = item.flightTag
        if (own !== undefined && own !== "" && item.flightHidden !== undefined && (tag === "" || own === tag)
                && item.width > 0
                && (!inView || shows(item)))
            return item
        const children = item.children
        for (let i = 0; i < children.length; ++i) {
            const found = findCover(children[i], tag, inView)
            if (found)
                return found
        }
        return null
    }

    // Part of the item lies inside this layer and inside every clipping item above it.
    function shows(item) {
        if (!overlaps(item.mapToItem(flight, 0, 0, item.width, item.height), flight.width, flight.height))
            return false
        for (let p = item.parent; p; p = p.parent) {
            if (p.clip && !overlaps(item.mapToItem(p, 0, 0, item.width, item.height), p.width, p.height))
                return false
        }
        return true
    }
    function overlaps(r, width, height) {
        return r.x + r.width > 0 && r.y + r.height > 0 && r.x < width && r.y < height
    }

    Item {
        id: flyer
        objectName: "coverFlyer"
        visible: false

        CoverArt {
            id: flyingCover
            objectName: "coverFlyerArt"
            transformOrigin: Item.TopLeft
        }
    }
}
