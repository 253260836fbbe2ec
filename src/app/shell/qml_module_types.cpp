#include "shell/qml_module_types.h"

#include <QtQml/qqml.h>

// Generated with the module.
void qml_register_types_Vestrel();

namespace vestrel {

void registerDeclaredQmlTypes() {
    if (qmlTypeId("Vestrel", 1, 0, "LayersManager") == -1)
        qml_register_types_Vestrel();
}

}  // namespace vestrel
