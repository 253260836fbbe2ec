/*
 * Asks a server with one HEAD request whether a URL redirects, and returns the absolute target if
 * the answer is a 302. An unusable URL, a request without an answer, another status and a missing
 * Location header all give nullopt, so the caller can't tell "no redirect" from "failed".
 */
#include "library/redirect_check.h"

#include "library/logger.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace vestrel {

namespace {
HeaderProvider& headerProvider() {
    static HeaderProvider provider;
    return provider;
}

QNetworkAccessManager& httpClient() {
    static auto* manager = new QNetworkAccessManager();
    return *manager;
}
}  // namespace

void setRedirectCheckHeaderProvider(HeaderProvider provider) { headerProvider() = std::move(provider); }

QCoro::Task<std::optional<QString>> covertToRedirectPathIfNeed(QString url) {
    const QUrl target(url, QUrl::StrictMode);
    if (!target.isValid() || target.scheme().isEmpty()) {
        logger().output(QStringLiteral("Redirect check skipped, invalid URL"));
        co_return std::nullopt;
    }
    QNetworkRequest request(target);
    // Without the manual policy Qt 6 follows the redirect itself, and the 302 and its Location
    // would not be seen here.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(static_cast<int>(redirectCheckTimeout.count()));
    if (const HeaderProvider& provider = headerProvider()) {
        const auto headers = provider();
        for (auto it = headers.begin(); it != headers.end(); ++it)
            request.setRawHeader(it.key(), it.value());
    }
    std::unique_ptr<QNetworkReply> reply(httpClient().head(request));
    co_await qCoro(reply.get()).waitForFinished();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The attribute is absent when no HTTP answer came, for example after a timeout, and toInt
    // turns that into 0. The log line leaves out the query and user info, which can carry
    // credentials.
    if (status == 0) {
        logger().output(QStringLiteral("Redirect check failed for ") +
                        target.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo) +
                        QStringLiteral(": ") + reply->errorString());
        co_return std::nullopt;
    }
    if (status != 302 || !reply->hasRawHeader("location"))
        co_return std::nullopt;
    const QString location = QString::fromUtf8(reply->rawHeader("location"));
    const QUrl locationUrl(location);
    if (!locationUrl.isRelative())
        co_return location;
    co_return target.resolved(locationUrl).toString(QUrl::FullyEncoded);
}

}  // namespace vestrel
