#include "shell/dialog_colors.h"

#include "shell/qml_singleton.h"

namespace vestrel {

DialogColors& DialogColors::instance() {
    static auto* colors = new DialogColors();
    return *colors;
}

DialogColors* DialogColors::create(QQmlEngine*, QJSEngine*) { return shareWithQml(instance()); }

}  // namespace vestrel
