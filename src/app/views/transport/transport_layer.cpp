/*
 * Makes the one layer on first use, never deletes it, and shares it with QML.
 */
#include "views/transport/transport_layer.h"

#include "shell/qml_singleton.h"

namespace vestrel {

TransportLayer& TransportLayer::instance() {
    static auto* layer = new TransportLayer();
    return *layer;
}

TransportLayer* TransportLayer::create(QQmlEngine*, QJSEngine*) { return shareWithQml(instance()); }

}  // namespace vestrel
