import QtQuick
import Vestrel

// A list that carries the song page's controller: the rows it builds reach it through the
// view (ListView.view), as a delegate cannot name the ids of the page around it.
ListView {
    property SongListController controller
}
