import QtQuick
import Vestrel

// Shows the module's type `typeName` with the values of `values`, kept up to date, or
// `fallback` while the module has no such type yet.
Loader {
    id: slot

    property string typeName
    property var values: ({})
    property Component fallback: null

    function built() {
        try {
            return Qt.createQmlObject("import QtQuick\nimport Vestrel\nComponent { " + typeName + " {} }", slot,
                                      "TypeSlot")
        } catch (error) {
            return null
        }
    }

    function apply() {
        if (!item)
            return
        for (const key in values) {
            if (key in item)
                item[key] = values[key]
        }
    }

    Component.onCompleted: {
        const component = built()
        sourceComponent = component ? component : fallback
    }
    onLoaded: apply()
    onValuesChanged: apply()
}
