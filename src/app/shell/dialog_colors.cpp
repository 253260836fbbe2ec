#include "shell/dialog_colors.h"

#include <QJSEngine>

namespace vestrel {

DialogColors& DialogColors::instance() {
    static auto* colors = new DialogColors();
    return *colors;
}

DialogColors* DialogColors::create(QQmlEngine*, QJSEngine*) {
    DialogColors* colors = &instance();
    QJSEngine::setObjectOwnership(colors, QJSEngine::CppOwnership);
    return colors;
}

}  // namespace vestrel
