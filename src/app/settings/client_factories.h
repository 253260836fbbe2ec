#pragma once
// How the configuration creates the server clients without knowing their classes, and the
// two process-wide client values. The clients' own code fills in the factories at start-up.

#include "core/source_type.h"

#include <QString>

#include <functional>
#include <memory>

namespace vestrel {

class StreamClient;
class WebDavClient;

// The three things every server connection is made of.
struct ServerCredentials {
    QString baseUrl;
    QString username;
    QString password;

    bool operator==(const ServerCredentials&) const = default;
};

struct ClientFactories {
    // Keyed by the streaming kinds (navidrome, emby, feiniu).
    std::function<std::shared_ptr<StreamClient>(SourceType, const ServerCredentials&)> createStreamClient;
    std::function<std::shared_ptr<WebDavClient>(const ServerCredentials&)> createWebDavClient;
    // The connection a WebDAV client was created with (saved back to the configuration).
    std::function<ServerCredentials(const WebDavClient&)> webDavCredentials;
};

ClientFactories& clientFactories();

// The client of the active streaming server; none for local and WebDAV sources or when the
// active kind has no server configured.
std::shared_ptr<StreamClient>& streamClient();
// The WebDAV client; exists whenever a WebDAV server is configured, whatever the source.
std::shared_ptr<WebDavClient>& webDavClient();

}  // namespace vestrel
