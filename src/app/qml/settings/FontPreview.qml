import QtQuick
import QtQuick.Layouts
import Vestrel

// A family's name in 16 pixels and, 6 pixels below, the preview text in that family at
// the weights 300, 400 and 700: stacked on the phone form, side by side on the desktop.
Column {
    id: preview

    property string family
    property string name
    property bool stacked: false
    property string sample: "Music 音乐 123"

    spacing: 6

    Text {
        objectName: "fontName"
        visible: preview.name !== ""
        width: preview.width
        text: preview.name
        font.family: preview.family
        font.pixelSize: 16
        color: ColorManager.textColor.value
        elide: Text.ElideRight
    }

    // The sample line in one weight of the family.
    component WeightSample: Text {
        property int weight
        property string family
        property bool stacked
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        horizontalAlignment: stacked ? Text.AlignLeft : Text.AlignHCenter
        font.family: family
        font.weight: weight
        font.pixelSize: 24
        color: ColorManager.textColor.value
        elide: Text.ElideRight
    }

    GridLayout {
        width: preview.width
        columns: preview.stacked ? 1 : 3
        columnSpacing: 0
        rowSpacing: 0
        WeightSample { weight: Font.Light; stacked: preview.stacked; text: preview.sample; family: preview.family }
        WeightSample { weight: Font.Normal; stacked: preview.stacked; text: preview.sample; family: preview.family }
        WeightSample { weight: Font.Bold; stacked: preview.stacked; text: preview.sample; family: preview.family }
    }
}
