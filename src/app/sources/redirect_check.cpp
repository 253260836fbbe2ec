/*
 * Decides where a WebDAV song is read from by probing its address with one HEAD request. The
 * address and login are built for the probe and, when no redirect came back, built again for the
 * read itself, so both pass the same origin check. A failed probe still yields a request for the
 * song's own address, with the reason passed along separately.
 */
#include "sources/redirect_check.h"

#include "core/logger.h"
#include "settings/client_factories.h"
#include "sources/web_dav_client.h"

#include <QUrl>

namespace vestrel {

namespace {
// Created on first use and never deleted, so no destructor runs for it at program exit.
HttpClient& httpClient() {
    static auto* client = new HttpClient();
    return *client;
}
}  // namespace

SongRequest webDavSongRequest(const QString& songUrl) {
    const QUrl address = WebDavClient::songAddress(songUrl);
    SongRequest request{address.toString(QUrl::FullyEncoded), {}};
    const std::shared_ptr<WebDavClient> webDav = webDavClient();
    if (webDav && address.isValid() && webDav->isOwnOrigin(address)) {
        const auto headers = webDav->headers();
        for (auto it = headers.begin(); it != headers.end(); ++it)
            request.headers.append(qMakePair(it.key().toLatin1(), it.value().toLatin1()));
    }
    return request;
}

QCoro::Task<RedirectCheck> covertToRedirectPathIfNeed(QString songUrl) {
    const QUrl target = WebDavClient::songAddress(songUrl);
    if (!target.isValid() || target.host().isEmpty()) {
        logger().output(QStringLiteral("Redirect check skipped, invalid URL"));
        co_return RedirectCheck{};
    }
    const SongRequest song = webDavSongRequest(songUrl);
    HttpRequest request;
    request.method = "HEAD";
    request.path = song.url;
    request.headers = song.headers;
    request.followRedirects = false;
    // Accepting every status lets a 302 or a 404 reach the checks below as an ordinary answer.
    request.validateStatus = [](int) { return true; };
    request.timeouts = HttpTimeouts{redirectCheckTimeout, redirectCheckTimeout, redirectCheckTimeout};
    const HttpResponse response = co_await httpClient().send(std::move(request));
    if (!response.ok()) {
        const QString why = response.error->message;
        logger().output(QStringLiteral("Redirect check failed for ") + HttpClient::loggable(target) +
                        QStringLiteral(": ") + why);
        RedirectCheck failed;
        // Other failures leave both fields empty, so the caller falls back to the song's own
        // address.
        if (response.error->isUnreachable())
            failed.unreachable = why;
        co_return failed;
    }
    if (HttpError::isGatewayFailure(response.status))
        co_return RedirectCheck{std::nullopt,
                                QStringLiteral("The server answered with status %1").arg(response.status)};
    const QByteArray location = response.header("location");
    // Only 302 counts: a 301 or 307 gives no target even with a location.
    if (response.status != 302 || location.isEmpty())
        co_return RedirectCheck{};
    const QString text = QString::fromUtf8(location);
    const QUrl locationUrl(text);
    if (!locationUrl.isRelative())
        co_return RedirectCheck{text, std::nullopt};
    // A location of "/cdn/b.flac" keeps the song's scheme and host, while "b.flac" also keeps its
    // directory.
    co_return RedirectCheck{target.resolved(locationUrl).toString(QUrl::FullyEncoded), std::nullopt};
}

QCoro::Task<SongSource> resolveWebDavSong(QString songUrl) {
    const RedirectCheck check = co_await covertToRedirectPathIfNeed(songUrl);
    SongSource source;
    source.unreachable = check.unreachable;
    if (check.target)
        source.request.url = *check.target;  // a redirect target is opened without the login
    else
        source.request = webDavSongRequest(songUrl);
    co_return source;
}

}  // namespace vestrel
