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
}
