import QtQuick
import QtTest
import Vestrel

// The desktop form's cover flights, watched frame by frame: a home card's, a folder row's
// and a collection cell's cover fly into the opened page's header and back when it closes
// (the page then draws only that cover, over the root page shown again); the play bar's
// cover flies into the lyrics page and back; a list shown as a root page has no flight.
Item {
    id: top
    width: 1280
    height: 800

    LandscapeView {
        id: frame
        anchors.fill: parent
    }
    LyricsPageHost {
        id: lyricsHost
        anchors.fill: parent
        engine: Playback
        flightScope: frame
    }

    CoverFlightCase {
        id: test
        scene: top
        name: "CoverFlight"
        when: windowShown

        function init() { closeAllPages() }

        function test_listCoverFliesIntoTheHeaderAndBack_data() {
            return [
                { tag: "home album card", root: "home",
                  source: function (item) { return item.objectName === "homeCover" && item.parent.name === "Night Drive" } },
                { tag: "home playlist card", root: "home",
                  source: function (item) { return item.objectName === "homeCover" && item.parent.name === "Road Trip" } },
                { tag: "folder row", root: "folders",
                  source: function (item) { return item.objectName === "folderRow" && item.index === 0 } },
                { tag: "artist cell", root: "artists", source: named("collectionCover") },
                { tag: "album cell", root: "albums", source: named("collectionCover") },
                { tag: "playlist cell", root: "playlists", source: named("collectionCover") },
            ]
        }
        function test_listCoverFliesIntoTheHeaderAndBack(data) {
            LayersManager.switchRootLayer(data.root)
            let clickable = null
            tryVerify(function () { clickable = find(top, data.source); return clickable !== null }, 3000,
                      "the " + data.tag + " shows")
            bringIntoView(clickable)
            wait(100)  // the root page settles
            const listCover = tagged(clickable) ? clickable : find(clickable, tagged)
            verify(listCover !== null, "the " + data.tag + " has a tagged cover")
            const listRect = stillRectOf(listCover)
            const flight = visibleFlight()
            verify(flight !== null)

            // Opening: from the list's cover to the page's header cover.
            const opening = record(flight)
            mouseClick(clickable)
            tryVerify(function () { return opening.landed }, 3000, "the cover flies in and lands")
            stop(opening)
            const header = find(top, named("songListCover"))
            verify(header !== null, "the page shows its header cover")
            compare(opening.from, listCover, "the flight starts from the tapped cover")
            compare(opening.to, header, "the flight ends at the page's header cover")
            compare(header.flightTag, listCover.flightTag)
            compareRect(opening.first, listRect, "the flight starts at the list's cover")
            const headerRect = rectOf(header)
            compareRect(opening.last, headerRect, "the flight ends at the header cover")
            compare(header.opacity, 1, "the header cover shows again after the landing")

            // Closing: the page draws only its header cover while it flies back.
            const panel = find(top, named("songListPanel"))
            const rows = find(panel, named("songRows"))
            const extent = rows.contentHeight
            const closing = record(flight)
            LayersManager.closeDetail(data.root)
            tryVerify(function () { return flight.flying && panel.hideOthers }, 2000,
                      "hide-others comes on while the cover flies back")
            compare(find(panel, named("titleBar")).opacity, 0, "the title bar is not drawn")
            verify(find(panel, named("songListTitle")) === null, "the header texts are not drawn")
            compare(find(panel, named("columnHeader")).opacity, 0, "the column header is not drawn")
            compare(rows.contentHeight, extent, "the rows keep their extent")
            tryVerify(function () { return closing.landed }, 3000, "the cover flies back and lands")
            stop(closing)
            verify(closing.closing)
            compare(closing.from, listCover, "the cover lands on the cover it came from")
            compareRect(closing.first, headerRect, "the flight back starts at the header cover")
            compareRect(closing.last, listRect, "the flight back ends at the list's cover")
            compare(listCover.opacity, 1, "the list's cover shows again after the landing")
        }

        // A pinned playlist shown as a root page: its cover takes part in no flight.
        function test_rootListHasNoFlight() {
            const flyers = []
            let flew = false
            const seen = function () { flew = true }
            const collect = function (item) {
                if (item.objectName === "coverFlyer")
                    flyers.push(item)
                for (let i = 0; i < item.children.length; ++i)
                    collect(item.children[i])
            }
            collect(top)
            verify(flyers.length > 0)
            for (const flyer of flyers)
                flyer.visibleChanged.connect(seen)
            LayersManager.switchRootLayer("_Road Trip")
            let header = null
            tryVerify(function () {
                header = find(top, named("songListCover"))
                return header !== null
            }, 3000, "the pinned playlist shows")
            wait(PageRoutes.detailRouteMs + 100)
            for (const flyer of flyers)
                flyer.visibleChanged.disconnect(seen)
            verify(!flew, "no cover flew")
            compare(header.flightTag, "", "a root list's cover has no flight tag")
        }

        // The bottom control's cover flies into the lyrics page's cover and back.
        function test_playBarCoverFliesIntoTheLyricsPage() {
            const barCover = find(frame, named("bottomCover"))
            verify(barCover !== null)
            const barRect = stillRectOf(barCover)
            const flight = find(lyricsHost, named("coverFlight"))
            verify(flight !== null)
            const opening = record(flight)
            PageRoutes.openLyricsPage()
            tryVerify(function () { return opening.landed }, 3000, "the cover flies in and lands")
            stop(opening)
            const pageCover = find(lyricsHost, named("lyricsPageCover"))
            verify(pageCover !== null)
            compare(opening.from, barCover)
            compare(opening.to, pageCover)
            compareRect(opening.first, barRect, "the flight starts at the bar's cover")
            const pageRect = rectOf(pageCover)
            compareRect(opening.last, pageRect, "the flight ends at the page's cover")

            const closing = record(flight)
            lyricsHost.lyricsLayer.close()
            tryVerify(function () { return closing.landed }, 3000, "the cover flies back and lands")
            stop(closing)
            compareRect(closing.first, pageRect, "the flight back starts at the page's cover")
            compareRect(closing.last, barRect, "the flight back ends at the bar's cover")
            tryVerify(function () { return lyricsHost.depth === 1 }, 2000)
        }
    }
}
