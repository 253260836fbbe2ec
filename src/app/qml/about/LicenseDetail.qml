import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// The licence texts of one package, paragraph by paragraph, with a divider between the
// texts of different licence entries. Long texts are laid out only where they are seen.
ListView {
    id: detail

    property var paragraphs: []

    model: paragraphs
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}
    delegate: Column {
        id: paragraph
        required property var modelData
        width: ListView.view.width
        topPadding: modelData.startsEntry ? 12 : 0

        Divider {
            visible: paragraph.modelData.startsEntry
            width: parent.width
            height: 1
            thickness: 0.5
        }
        Text {
            x: 12
            width: parent.width - 24
            topPadding: 12
            text: paragraph.modelData.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: ColorManager.textColor.value
            font.pixelSize: 13
        }
    }
}
