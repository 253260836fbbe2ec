/*
 * Holds the factories and both client values in statics made on first call and never deleted, so
 * the returned references stay valid.
 */
#include "settings/client_factories.h"

namespace vestrel {

ClientFactories& clientFactories() {
    static auto* factories = new ClientFactories();
    return *factories;
}

std::shared_ptr<StreamClient>& streamClient() {
    static auto* client = new std::shared_ptr<StreamClient>();
    return *client;
}

std::shared_ptr<WebDavClient>& webDavClient() {
    static auto* client = new std::shared_ptr<WebDavClient>();
    return *client;
}

}  // namespace vestrel
