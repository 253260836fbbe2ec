// The native plug-ins of the host, registered in this order before App starts.
//
// The services a desktop program needs beside these (now playing and media keys, the
// credential store, gamepad input, file pickers, screens, SQLite, the tray and the URL
// opener) are Qt modules and system libraries that App loads into this same process and
// drives itself; they need nothing from the host.

#include "host_application_plugin.h"
#include "native_menu_plugin.h"
#include "plugin_registry.h"

namespace vestrel {

void registerGeneratedPlugins(PluginRegistry& registry) {
    HostApplicationPlugin::registerWith(registry.registrarForPlugin(QStringLiteral("HostApplicationPlugin")));
    NativeMenuPlugin::registerWith(registry.registrarForPlugin(QStringLiteral("NativeMenuPlugin")));
}

}  // namespace vestrel
