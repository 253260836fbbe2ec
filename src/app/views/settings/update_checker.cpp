/*
 * Fetches a release description as JSON, compares its tag with the running version and reports the
 * result as a message, a signal and an Outcome. run does the work: it starts the request as a
 * separate coroutine, waits for it up to timeLimit, then checks transport, status, JSON shape and
 * version in that order, each step relying on the one before. The request and the waiting side
 * share a PendingFetch, so either may end first. m_checking allows one run at a time, and
 * m_pageShown silences messages and the signal once the page is gone.
 */
#include "views/settings/update_checker.h"

#include "collections/library_loader.h"
#include "core/app_localizations.h"
#include "core/center_message.h"
#include "core/path_utils.h"
#include "sources/http_client.h"

#include <QCoroSignal>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <memory>

namespace vestrel {

#ifndef VESTREL_RELEASE_FEED_URL
#define VESTREL_RELEASE_FEED_URL ""
#endif
#ifndef VESTREL_RELEASE_PAGE_URL
#define VESTREL_RELEASE_PAGE_URL ""
#endif

QString UpdateChecker::feedUrl = QStringLiteral(VESTREL_RELEASE_FEED_URL);
QString UpdateChecker::downloadPageUrl = QStringLiteral(VESTREL_RELEASE_PAGE_URL);

namespace {

const QString kFailurePrefix = QStringLiteral("Failed to fetch GitHub release: ");
const QString kUnreachable = QStringLiteral("could not reach the server");

// Groups the failures where no complete answer came, so that run can put one common wording before
// the detailed message.
bool isUnreachable(HttpError::Kind kind) {
    using Kind = HttpError::Kind;
    return kind == Kind::connectionError || kind == Kind::connectionTimeout || kind == Kind::sendTimeout ||
           kind == Kind::receiveTimeout;
}
constexpr qint64 kMaxFeedBytes = 1024 * 1024;

// The answer of one request, kept alive by the request as well as by the one waiting for
// it, so a request that outlives its time limit still has somewhere to put its answer.
struct PendingFetch {
    Notifier<bool> finished{false};
    HttpResponse response;
};

// Both parameters are taken by value because the coroutine may run on after run() has given up;
// the client lives in its frame for the same reason.
QCoro::Task<> fetchInto(std::shared_ptr<PendingFetch> pending, HttpRequest request) {
    HttpClient client;
    HttpResponse response = co_await client.send(std::move(request));
    // The response must be stored before `finished` is set, since setting it wakes the waiting
    // side, which reads the response.
    pending->response = std::move(response);
    pending->finished.setValue(true);
}

}  // namespace

UpdateChecker::UpdateChecker(QObject* parent) : QObject(parent) {}

// Removes only the first "v", wherever it stands: "v1.2.3" gives "1.2.3", and "1.2.3" stays as it
// is.
QString UpdateChecker::versionOfTag(QString tag) {
    const qsizetype v = tag.indexOf(QLatin1Char('v'));
    if (v >= 0)
        tag.remove(v, 1);
    return tag;
}

void UpdateChecker::report(const QString& text, int durationMs) const {
    if (m_pageShown)
        showCenterMessage(text, durationMs);
}

void UpdateChecker::check() { run(); }

void UpdateChecker::openDownloadPage() const { QDesktopServices::openUrl(QUrl(downloadPageUrl)); }

QCoro::Task<UpdateChecker::Outcome> UpdateChecker::run() {
    if (m_checking)
        co_return Outcome::busy;
    m_checking = true;
    emit checkingChanged();
    QPointer<UpdateChecker> self(this);

    HttpRequest request;
    request.path = feedUrl;
    request.responseType = HttpResponseType::bytes;
    // Accepts any status, so that an answer such as 404 reaches the status check below and is
    // reported by its number.
    request.validateStatus = [](int) { return true; };
    request.timeouts = HttpTimeouts{timeLimit, timeLimit, timeLimit};
    request.maxBytes = kMaxFeedBytes;
    auto pending = std::make_shared<PendingFetch>();
    fetchInto(pending, std::move(request));
    // The request starts inside the call above and may already be finished. Waiting then would
    // miss the signal and last the full time limit.
    if (!pending->finished.value()) {
        // Resumes on the signal or at the time limit, whichever comes first; `finished` is read
        // afterwards to tell which it was.
        auto waiting = qCoro(&pending->finished, &ValueNotifier::changed, timeLimit);
        co_await std::move(waiting);
    }
    if (!self)
        co_return Outcome::failed;
    // Cleared before the answer is examined, so that each return below leaves the checker ready
    // for another run.
    m_checking = false;
    emit checkingChanged();

    const HttpResponse& response = pending->response;
    // Has to come before the response is looked at: until `finished` is set it is still
    // default-made and shows no error.
    if (!pending->finished.value()) {
        report(kFailurePrefix + kUnreachable + QStringLiteral(" (no answer within %1 ms)").arg(timeLimit.count()),
               kErrorMessageMs);
        co_return Outcome::failed;
    }
    if (response.error) {
        const QString why = isUnreachable(response.error->kind)
                                ? kUnreachable + QStringLiteral(" (") + response.error->message + QLatin1Char(')')
                                : response.error->message;
        report(kFailurePrefix + why, kErrorMessageMs);
        co_return Outcome::failed;
    }
    if (response.status != 200) {
        report(kFailurePrefix + QString::number(response.status));
        co_return Outcome::httpStatus;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(response.bytes, &parseError);
    // Also catches text that is not JSON at all, because fromJson then returns a null document, as
    // well as a valid array.
    if (!document.isObject()) {
        report(kFailurePrefix + QStringLiteral("the answer is not a JSON object"), kErrorMessageMs);
        co_return Outcome::failed;
    }
    const QJsonObject release = document.object();
    if (!release.value(QStringLiteral("tag_name")).isString() || !release.value(QStringLiteral("body")).isString()) {
        report(kFailurePrefix + QStringLiteral("the release has no tag_name or body text"), kErrorMessageMs);
        co_return Outcome::failed;
    }
    const QString tagName = release.value(QStringLiteral("tag_name")).toString();
    // Empty when the versions cannot be compared, and above zero when the release is newer than
    // the running version.
    const std::optional<int> order = compareVersion(versionOfTag(tagName), LibraryLoader::kVersion);
    if (!order) {
        report(kFailurePrefix + QStringLiteral("cannot read the version ") + tagName, kErrorMessageMs);
        co_return Outcome::failed;
    }
    if (*order > 0) {
        // A hidden page only loses the signal; the caller still gets `newer`.
        if (m_pageShown)
            emit newerRelease(tagName, release.value(QStringLiteral("body")).toString());
        co_return Outcome::newer;
    }
    report(getAppLocalizations().alreadyOnTheLatestVersion());
    co_return Outcome::upToDate;
}

}  // namespace vestrel
