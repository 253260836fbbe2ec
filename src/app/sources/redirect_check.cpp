#include "sources/redirect_check.h"

#include "core/logger.h"
#include "settings/client_factories.h"
#include "sources/http_client.h"
#include "sources/web_dav_client.h"

#include <QUrl>

namespace vestrel {

namespace {
HttpClient& httpClient() {
    static auto* client = new HttpClient();
    return *client;
}
}  // namespace

QCoro::Task<std::optional<QString>> covertToRedirectPathIfNeed(QString url) {
    const QUrl target(url, QUrl::StrictMode);
    if (!target.isValid() || target.scheme().isEmpty()) {
        logger().output(QStringLiteral("Redirect check skipped, invalid URL"));
        co_return std::nullopt;
    }
    HttpRequest request;
    request.method = "HEAD";
    request.path = target.toString(QUrl::FullyEncoded);
    request.followRedirects = false;
    request.validateStatus = [](int) { return true; };
    request.timeouts = HttpTimeouts{redirectCheckTimeout, redirectCheckTimeout, redirectCheckTimeout};
    const std::shared_ptr<WebDavClient> webDav = webDavClient();
    if (webDav && webDav->isOwnOrigin(target)) {
        const auto headers = webDav->headers();
        for (auto it = headers.begin(); it != headers.end(); ++it)
            request.header(it.key().toLatin1(), it.value().toLatin1());
    }
    const HttpResponse response = co_await httpClient().send(std::move(request));
    if (!response.ok()) {
        logger().output(QStringLiteral("Redirect check failed for ") + HttpClient::loggable(target) +
                        QStringLiteral(": ") + response.error->message);
        co_return std::nullopt;
    }
    const QByteArray location = response.header("location");
    if (response.status != 302 || location.isEmpty())
        co_return std::nullopt;
    const QString text = QString::fromUtf8(location);
    const QUrl locationUrl(text);
    if (!locationUrl.isRelative())
        co_return text;
    co_return target.resolved(locationUrl).toString(QUrl::FullyEncoded);
}

}  // namespace vestrel
