import QtQuick
import Vestrel

// What the window shows: the source choice on the very first start, afterwards the form
// of the view mode and width (mini player, big picture, phone-style under 800 wide,
// desktop). A form that is not built yet shows the placeholder page.
Item {
    id: entry
    objectName: "viewEntry"

    SourceChoiceController {
        id: sourceChoice
    }

    ViewEntryController {
        id: forms
        width: entry.width
    }

    Loader {
        id: firstLaunch
        anchors.fill: parent
        active: sourceChoice.firstLaunch
        sourceComponent: FirstLaunchView {
            choice: sourceChoice
        }
    }

    Loader {
        id: form
        objectName: "viewForm"
        anchors.fill: parent
        active: !sourceChoice.firstLaunch
        readonly property string formName: forms.formName
        sourceComponent: {
            const built = forms.formComponent(formName)
            return built ? built : placeholder
        }
    }

    Component {
        id: placeholder
        PlaceholderPage {
            objectName: "formPlaceholder"
            pageName: form.formName
        }
    }
}
