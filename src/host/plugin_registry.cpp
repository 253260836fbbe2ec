/*
 * Keeps one registrar per name, through which a plug-in enters its object and its channels into
 * the shared context. Published objects become children of the registry's m_owner and are deleted
 * with it.
 */
#include "plugin_registry.h"

namespace vestrel {

void PluginRegistrar::publish(QObject* plugin) {
    plugin->setParent(m_owner);
    plugin->setObjectName(m_name);
    m_context.plugins.insert(m_name, plugin);
}

std::shared_ptr<MethodChannel> PluginRegistrar::channel(const QString& name) {
    // For an unknown name operator[] inserts a null pointer, which is filled through the
    // reference.
    auto& channel = m_context.channels[name];
    if (!channel)
        channel = std::make_shared<MethodChannel>(name);
    return channel;
}

PluginRegistry::PluginRegistry(HostContext& context) : m_context(context) {}

PluginRegistry::~PluginRegistry() {
    // The plug-ins go before the context that points at them is left behind.
    for (const auto& registrar : m_registrars)
        m_context.plugins.remove(registrar->name());
}

PluginRegistrar& PluginRegistry::registrarForPlugin(const QString& name) {
    for (const auto& registrar : m_registrars) {
        if (registrar->name() == name)
            return *registrar;
    }
    // Registrars are held by pointer, so references returned earlier stay valid when the list
    // grows.
    m_registrars.append(std::make_shared<PluginRegistrar>(name, m_context, &m_owner));
    return *m_registrars.last();
}

QStringList PluginRegistry::pluginNames() const {
    QStringList names;
    for (const auto& registrar : m_registrars)
        names.append(registrar->name());
    return names;
}

}  // namespace vestrel
