import QtQuick
import QtTest
import Vestrel

// The desktop song page of the library, Most Played and a playlist.
TestCase {
    id: testCase
    name: "SongList"
    width: 1280
    height: 800
    when: windowShown

    Component {
        id: page
        SongList {
            width: 1280
            height: 800
        }
    }

    // As in the window: keys that no control takes reach the input layer around the pages.
    Component {
        id: keyedPage
        GamepadInputLayer {
            width: 1280
            height: 800
            property alias list: songList
            SongList {
                id: songList
                anchors.fill: parent
                shownLayer: songsLayer
            }
        }
    }

    function open(layer) {
        // The test case itself is never visible: the page goes on the window's content.
        const list = createTemporaryObject(page, testCase.Window.contentItem, { shownLayer: layer })
        verify(list !== null)
        tryVerify(() => findChild(list, "songRow") !== null, 3000, "the rows show")
        return list
    }

    function shown(list, name) {
        const item = findChild(list, name)
        return item !== null && item.visible
    }

    function dragTarget(list) {
        return findChild(list, "songRowArea").drag.target
    }

    function test_libraryHeaderSortAndDrag() {
        const list = open(songsLayer)
        compare(findChild(list, "songListHeader").height, 200)
        compare(findChild(list, "songListCover").width, 160)
        verify(shown(list, "sortButton"), "the library sorts")
        verify(dragTarget(list) !== null, "the stored order can be changed by dragging")
    }

    function test_columnHeaderFollowsTheSortType() {
        const list = open(songsLayer)
        const title = findChild(list, "titleSortCell")
        const album = findChild(list, "albumSortCell")
        const duration = findChild(list, "durationSortCell")
        const header = () => [title.text, title.arrow, album.arrow, duration.arrow].join(" ")
        compare(list.controller.sortType, SongSort.Type.defaultOrder)
        compare(header(), "Title & Artist 0 0 0")
        // The title column steps through the title and artist orders, then back to none.
        const steps = [[title, SongSort.Type.titleAscending, "Title 1 0 0"],
                       [title, SongSort.Type.titleDescending, "Title -1 0 0"],
                       [title, SongSort.Type.artistAscending, "Artist 1 0 0"],
                       [title, SongSort.Type.artistDescending, "Artist -1 0 0"],
                       [album, SongSort.Type.albumAscending, "Title & Artist 0 1 0"],
                       [album, SongSort.Type.albumDescending, "Title & Artist 0 -1 0"],
                       [duration, SongSort.Type.durationAscending, "Title & Artist 0 0 1"],
                       [duration, SongSort.Type.durationDescending, "Title & Artist 0 0 -1"],
                       [duration, SongSort.Type.defaultOrder, "Title & Artist 0 0 0"]]
        for (const [cell, type, shown] of steps) {
            mouseClick(cell)
            compare(list.controller.sortType, type)
            compare(header(), shown)
        }
    }

    function test_mostPlayedHasNoSortAndNoDrag() {
        const list = open(frequentlyLayer)
        compare(findChild(list, "songListHeader").height, 200)
        verify(!shown(list, "sortButton"))
        compare(dragTarget(list), null)
        verify(shown(list, "playCountHeader"))
    }

    function test_playlistDragsButHasNoSortButton() {
        const list = open(playlistLayer)
        verify(!shown(list, "sortButton"))
        verify(shown(list, "titleSortCell"))
        verify(dragTarget(list) !== null)
        list.controller.searchText = "Song 1"
        tryCompare(list.controller.rows, "count", 1)
        compare(dragTarget(list), null, "no dragging while a search is active")
    }

    function test_headerFollowsALanguageSwitchAtOnce() {
        const list = open(songsLayer)
        const title = findChild(list, "songListTitle")
        const count = findChild(list, "songListCount")
        compare(title.text, "Songs")
        compare(count.text, "Local: 1000 songs")
        languages.choose("zh")
        compare(title.text, "所有歌曲")
        compare(count.text, "本地: 1000 首")
        languages.choose("en")
        compare(title.text, "Songs")
        compare(count.text, "Local: 1000 songs")
    }

    function test_homeEndAndPageKeysMoveThroughAThousandSongs() {
        const page = createTemporaryObject(keyedPage, testCase.Window.contentItem)
        verify(page !== null)
        const rows = findChild(page.list, "songRows")
        tryCompare(rows, "count", 1000)
        verify(rows.atYBeginning)

        keyClick(Qt.Key_End)
        tryVerify(() => rows.atYEnd, 3000, "End shows the last song")
        verify(rows.itemAtIndex(999) !== null)
        keyClick(Qt.Key_Home)
        tryVerify(() => rows.atYBeginning, 3000, "Home shows the header and the first song")
        verify(rows.itemAtIndex(0) !== null)

        // A page is the list's height less one line, so the last rows stay in view.
        keyClick(Qt.Key_PageDown)
        const down = rows.contentY - rows.originY
        fuzzyCompare(down, rows.height - 50, 1)
        keyClick(Qt.Key_PageDown)
        fuzzyCompare(rows.contentY - rows.originY, 2 * down, 1)
        keyClick(Qt.Key_PageUp)
        fuzzyCompare(rows.contentY - rows.originY, down, 1)
        keyClick(Qt.Key_PageUp)
        keyClick(Qt.Key_PageUp)
        verify(rows.atYBeginning, "Page Up stops at the start")
    }

    function test_aNewSearchShowsItsFirstMatchesFromTheTop() {
        const list = open(songsLayer)
        const rows = findChild(list, "songRows")
        rows.positionViewAtIndex(600, ListView.Beginning)
        verify(!rows.atYBeginning)
        list.controller.searchText = "Song 9"  // Song 9, 90 to 99 and 900 to 999
        tryCompare(list.controller.rows, "count", 111)
        tryVerify(() => rows.atYBeginning, 3000, "the first matches are in view")
        list.controller.searchText = ""
        tryCompare(list.controller.rows, "count", 1000)
    }

    function test_scrollBarHandleStaysLargeEnoughToSeeAndGrab() {
        const list = open(songsLayer)
        const bar = findChild(list, "listScrollBar")
        verify(bar !== null)
        const handle = findChild(list, "listScrollBarHandle")
        verify(handle.height >= 48, "handle " + handle.height)
        verify(handle.width >= 8, "handle " + handle.width)
    }
}
