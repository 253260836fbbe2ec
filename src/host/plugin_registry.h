#pragma once
// The host's plug-in registry: before App starts, each native plug-in asks for the
// registrar named after it and publishes through it what App drives: its object (found
// by App in HostContext::plugins) and its method channels (HostContext::channels).

#include "host_api.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QQuickView;

namespace vestrel {

class PluginRegistrar {
public:
    PluginRegistrar(QString name, HostContext& context, QObject* owner)
        : m_name(std::move(name)), m_context(context), m_owner(owner) {}

    const QString& name() const { return m_name; }
    HostContext& context() const { return m_context; }
    QQuickView* mainWindow() const { return m_context.mainWindow; }

    // Hands `plugin` to App under this registrar's name; the registry owns it from now on.
    void publish(QObject* plugin);

    // The channel `name`, created on first use.
    std::shared_ptr<MethodChannel> channel(const QString& name);

private:
    QString m_name;
    HostContext& m_context;
    QObject* m_owner;
};

class PluginRegistry {
public:
    explicit PluginRegistry(HostContext& context);
    ~PluginRegistry();
    PluginRegistry(const PluginRegistry&) = delete;
    PluginRegistry& operator=(const PluginRegistry&) = delete;

    // The registrar of the plug-in `name`: the same one each time it is asked for.
    PluginRegistrar& registrarForPlugin(const QString& name);

    // The plug-ins asked for so far, in the order they were first asked for.
    QStringList pluginNames() const;

private:
    HostContext& m_context;
    QObject m_owner;  // parent of the published plug-ins
    QList<std::shared_ptr<PluginRegistrar>> m_registrars;
};

// Registers the host's native plug-ins, in a fixed order, before App starts.
void registerGeneratedPlugins(PluginRegistry& registry);

}  // namespace vestrel
