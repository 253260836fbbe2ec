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

// How long a redirect check may take before it counts as failed.
inline std::chrono::milliseconds redirectCheckTimeout{15000};

// Sends a HEAD request for `url` without following redirects, with the configured WebDAV
// server's authorisation when `url` is of that server's origin (never to another one). An answer with status 302
// and a "location" header yields that location (a relative one resolved against `url`);
// every other answer yields none. A URL that cannot be parsed or a request that fails
// (refused, time-out) yields none too, after one log line.
QCoro::Task<std::optional<QString>> covertToRedirectPathIfNeed(QString url);

}  // namespace vestrel
