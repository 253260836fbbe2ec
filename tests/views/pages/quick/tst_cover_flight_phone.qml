import QtQuick
import QtTest
import Vestrel

// The phone form's cover flights: the page slides in from the left while the card's cover
// flies to where the page's header cover comes to rest, and back as the page slides out.
Item {
    id: top
    width: 400
    height: 800

    PortraitView {
        id: frame
        anchors.fill: parent
    }

    CoverFlightCase {
        id: test
        scene: top
        name: "PhoneCoverFlight"
        when: windowShown

        function test_homeCardFliesIntoTheSlidingPageAndBack() {
            closeAllPages()
            let clickable = null
            tryVerify(function () {
                clickable = find(top, function (item) {
                    return item.objectName === "homeCover" && item.parent.name === "Blue Horizons"
                })
                return clickable !== null
            }, 3000, "the album card shows")
            wait(100)
            const listCover = find(clickable, tagged)
            const listRect = stillRectOf(listCover)
            const flight = visibleFlight()
            const opening = record(flight)
            mouseClick(clickable)
            tryVerify(function () { return opening.landed }, 3000, "the cover flies in and lands")
            stop(opening)
            const header = find(top, named("songListCover"))
            verify(header !== null)
            compare(opening.from, listCover)
            compare(opening.to, header)
            compareRect(opening.first, listRect, "the flight starts at the card's cover")
            const headerRect = rectOf(header)
            compareRect(opening.last, headerRect, "the flight ends where the header cover rests")

            const closing = record(flight)
            LayersManager.closeDetail("home")
            tryVerify(function () { return closing.landed }, 3000, "the cover flies back and lands")
            stop(closing)
            compareRect(closing.first, headerRect, "the flight back starts at the header cover")
            compareRect(closing.last, listRect, "the flight back ends at the card's cover")
            tryVerify(function () { return LayersManager.detailStack(LayersManager.currentRootLayer).length === 0 }, 2000)
        }
    }
}
