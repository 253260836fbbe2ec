import QtQuick
import QtQuick.Controls.Basic
import Vestrel

// The shared labelled text field: an optional bold label followed by ":", then an
// outlined field (1.5 wide while focused, corner radius 4) in the text colour.
Column {
    id: root

    property string labelText: ""
    property alias text: field.text
    property bool multiLine: false
    property bool numberKeyboard: false
    property bool dense: false
    property bool autofocus: false
    // Adds an eye button that hides or shows the text (password fields).
    property bool visibilityToggle: false
    property color textColor: DialogColors.textColor
    readonly property alias field: field
    readonly property int fontSize: dense ? 12 : 14

    // Return or Enter in a single-line field.
    signal accepted()

    spacing: dense ? 4 : 6

    Text {
        visible: root.labelText !== ""
        text: root.labelText + ":"
        color: root.textColor
        font.pixelSize: root.fontSize
        font.bold: true
    }

    TextField {
        id: field
        objectName: "customTextField"
        width: root.width
        property bool hidden: root.visibilityToggle
        focus: root.autofocus
        color: root.textColor
        selectionColor: Qt.rgba(root.textColor.r, root.textColor.g, root.textColor.b, 50 / 255)
        selectedTextColor: root.textColor
        placeholderTextColor: Qt.rgba(root.textColor.r, root.textColor.g, root.textColor.b, 0.5)
        font.pixelSize: root.fontSize
        echoMode: hidden ? TextInput.Password : TextInput.Normal
        passwordCharacter: "\u25CF"
        inputMethodHints: root.numberKeyboard ? Qt.ImhDigitsOnly : Qt.ImhNone
        wrapMode: root.multiLine ? TextInput.Wrap : TextInput.NoWrap
        leftPadding: 10
        rightPadding: root.visibilityToggle ? 36 : 10
        topPadding: root.dense ? 6 : 10
        bottomPadding: root.dense ? 6 : 10
        Component.onCompleted: if (root.autofocus) forceActiveFocus()
        // Space types here instead of playing or pausing.
        onActiveFocusChanged: TextFieldFocus.refresh(field)
        onAccepted: root.accepted()

        background: Rectangle {
            color: "transparent"
            radius: 4
            border.width: field.activeFocus ? 1.5 : 1
            border.color: root.textColor
        }

        MaterialIcon {
            objectName: "visibilityToggle"
            visible: root.visibilityToggle
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            name: field.hidden ? "visibility_off" : "visibility"
            size: 20
            color: root.textColor
            MouseArea {
                anchors.fill: parent
                anchors.margins: -6
                onClicked: field.hidden = !field.hidden
            }
        }
    }
}
