#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QUrl;

namespace vestrel {

// Supplies the default headers of the configured WebDAV client (its Basic
// authorisation) for a URL, or an empty map when no WebDAV server is configured or the URL
// is not the server's. The WebDAV client installs it; until then requests carry no headers.
using HeaderProvider = std::function<QHash<QByteArray, QByteArray>(const QUrl& url)>;
void setRedirectCheckHeaderProvider(HeaderProvider provider);

// How long a redirect check may take before it counts as failed.
inline std::chrono::milliseconds redirectCheckTimeout{15000};

// Sends a HEAD request for `url` without following redirects. An answer with status 302
// and a "location" header yields that location (a relative one resolved against `url`);
// every other answer yields none. A URL that cannot be parsed or a request that fails
// (refused, time-out) yields none too, after one log line.
QCoro::Task<std::optional<QString>> covertToRedirectPathIfNeed(QString url);

}  // namespace vestrel
