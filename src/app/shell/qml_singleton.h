#pragma once
// The QML singletons of the shell are process-wide C++ objects: every engine gets the same
// instance, and no engine ever deletes it.

#include <QJSEngine>

namespace vestrel {

template <typename T>
T* shareWithQml(T& instance) {
    QJSEngine::setObjectOwnership(&instance, QJSEngine::CppOwnership);
    return &instance;
}

}  // namespace vestrel
