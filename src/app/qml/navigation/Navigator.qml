import QtQuick

// A stack of page routes (PageRoute and its kinds), the first of which is the initial
// page and never leaves. A route closing keeps drawing until its transition ends; the
// routes under a fully opened opaque route are hidden but stay built.
Item {
    id: navigator

    // The routes on the stack, lowest first; closing routes are no longer in it.
    property var routes: []
    readonly property int depth: routes.length
    readonly property PageRoute currentRoute: routes.length > 0 ? routes[routes.length - 1] : null
    // True while a user gesture (the mouse's back button) closes the top route.
    property bool userGestureInProgress: false

    // A route was pushed (open at once when `immediate`), or left the stack and closes.
    signal routePushed(Item route, bool immediate)
    signal routePopped(Item route, bool immediate)

    function canPop() {
        return routes.length > 1
    }

    // Pushes a route made from `component` with `properties`; it opens at once when
    // `immediate`. Returns the route, or null when it could not be made.
    function push(component, properties, immediate) {
        const route = component.createObject(navigator, Object.assign({ navigator: navigator }, properties || {}))
        if (!route) {
            console.warn("Navigator: " + component.errorString())
            return null
        }
        const below = currentRoute
        if (below)
            below.routeAbove = route
        route.opaqueChanged.connect(updateCovering)
        route.isCompleteChanged.connect(updateCovering)
        route.closed.connect(function () { finishClosing(route) })
        routes = routes.concat([route])
        route.open(immediate === true)
        updateCovering()
        routePushed(route, immediate === true)
        return route
    }

    // Closes the top route (never the first); false when there is none to close.
    function pop(immediate) {
        if (!canPop())
            return false
        const route = currentRoute
        routes = routes.slice(0, routes.length - 1)
        route.popped(userGestureInProgress)
        route.close(immediate === true)
        updateCovering()
        routePopped(route, immediate === true)
        return true
    }

    // Closes the top route as the user asked for it.
    function popByUser() {
        if (!canPop())
            return false
        userGestureInProgress = true
        const popped = pop(false)
        userGestureInProgress = false
        return popped
    }

    function finishClosing(route) {
        for (let i = 0; i < routes.length; ++i) {
            if (routes[i].routeAbove === route)
                routes[i].routeAbove = i + 1 < routes.length ? routes[i + 1] : null
        }
        route.destroy()
        updateCovering()
    }

    // Routes under an opaque route that is fully open are not drawn.
    function updateCovering() {
        let covered = false
        for (let i = routes.length - 1; i >= 0; --i) {
            routes[i].visible = !covered
            if (routes[i].opaque && routes[i].isComplete)
                covered = true
        }
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.BackButton
        z: 1000000
        onClicked: navigator.popByUser()
    }
}
