/*
 * Sends HTTP requests over QNetworkAccessManager as coroutines and reports failures in the
 * response's error field. Each request passes through sendWith, which merges headers, builds the
 * address, follows redirects itself and then either hands out a stream or reads a bounded body and
 * decodes it. A Reply owns one network reply with its time-out watch, and ReplyWait suspends a
 * coroutine until that reply has something new. Downloads take the stream from sendWith and write
 * it to a file that replaces the target only on success. Client settings live in a shared Impl,
 * which each running request holds too.
 */
#include "sources/http_client.h"

#include "core/atomic_file.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <coroutine>

// GCC 12 destroys temporaries of a co_await expression twice: in coroutines, arguments of
// awaited calls are named values (or literals), never temporaries with destructors.

namespace vestrel {

// ---------------------------------------------------------------------------------------
// Errors and responses

QString HttpError::kindName() const {
    // There is no default label, so a compiler that checks enum switches can point here when a
    // kind is added. A value without a case ends up as "unknown".
    switch (kind) {
        case Kind::connectionError:
            return QStringLiteral("connectionError");
        case Kind::connectionTimeout:
            return QStringLiteral("connectionTimeout");
        case Kind::sendTimeout:
            return QStringLiteral("sendTimeout");
        case Kind::receiveTimeout:
            return QStringLiteral("receiveTimeout");
        case Kind::badResponse:
            return QStringLiteral("badResponse");
        case Kind::badCertificate:
            return QStringLiteral("badCertificate");
        case Kind::tooLarge:
            return QStringLiteral("tooLarge");
        case Kind::redirectError:
            return QStringLiteral("redirectError");
        case Kind::decodeError:
            return QStringLiteral("decodeError");
        case Kind::fileError:
            return QStringLiteral("fileError");
        case Kind::unexpectedText:
            return QStringLiteral("unexpectedText");
        case Kind::incompleteBody:
            return QStringLiteral("incompleteBody");
        case Kind::cancelled:
            return QStringLiteral("cancelled");
        case Kind::unknown:
            break;
    }
    return QStringLiteral("unknown");
}

// Status 0 means that no HTTP status line arrived; it is shown as "null" rather than as a number.
QString HttpError::statusText() const { return status != 0 ? QString::number(status) : QStringLiteral("null"); }

// A body exists only together with a status, and it goes through loggableBody so that credentials
// in it are masked.
QString HttpError::bodyText() const { return status != 0 ? loggableBody(body) : QStringLiteral("null"); }

QString loggableBody(const QString& body) {
    // Names whose values are credentials: the Subsonic token, salt and password, tokens and
    // api keys of every kind, passwords.
    static const QString kSecretName =
        QStringLiteral(R"((?:t|s|p|pw|api_?key|[\w.-]*(?:token|password|secret|authorization)))");
    // "name=value" in a query or form, and "name": "value" in JSON (quoted or not).
    static const QRegularExpression kAssignment(QStringLiteral(R"((?<![\w.-])(%1)=[^&\s"'<>]*)").arg(kSecretName),
                                                QRegularExpression::CaseInsensitiveOption);
    // The value may be a quoted string with escapes or a bare number or word, which ends at a
    // comma, brace or space.
    static const QRegularExpression kJsonMember(
        QStringLiteral(R"(("%1"\s*:\s*)(?:"(?:[^"\\]|\\.)*"|[^,}\s]+))").arg(kSecretName),
        QRegularExpression::CaseInsensitiveOption);
    // A header line, "Authorization: Basic ...", to the end of its line.
    static const QRegularExpression kHeader(
        QStringLiteral(R"((?<![\w-])([\w-]*(?:authorization|token|cookie)[\w-]*\s*:)[^\r\n]*)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression kSpace(QStringLiteral(R"(\s+)"));
    // Line breaks must survive until the header pattern has run, since it masks to the end of a
    // line; only then is white space collapsed. Masking also comes before the cut, so it works on
    // the whole text. For example "u=bob&t=abc&s=1" becomes "u=bob&t=***&s=***", while "format=x"
    // stays, because its "t" follows a letter.
    QString text = body;
    text.replace(kJsonMember, QStringLiteral("\\1\"***\""));
    text.replace(kHeader, QStringLiteral("\\1 ***"));
    text.replace(kAssignment, QStringLiteral("\\1=***"));
    text.replace(kSpace, QStringLiteral(" "));
    text = text.trimmed();
    qsizetype end = std::min<qsizetype>(text.size(), kLoggedBodyChars);
    if (end < text.size() && text[end - 1].isHighSurrogate())
        --end;  // never half a character
    return text.left(end);
}

// True when the server was not reached or stopped responding, or when the status is a gateway
// failure. Certificate, size, redirect and decoding errors give false, as does a cancelled
// request.
bool HttpError::isUnreachable() const {
    switch (kind) {
        case Kind::connectionError:
        case Kind::connectionTimeout:
        case Kind::sendTimeout:
        case Kind::receiveTimeout:
            return true;
        case Kind::badResponse:
            return isGatewayFailure(status);
        default:
            return false;
    }
}

// Names compare without regard to case and the first match wins. An empty result means either a
// missing header or an empty value.
QByteArray HttpResponse::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QByteArray HttpResponse::contentType() const { return header("content-type").trimmed().toLower(); }

// QJsonDocument takes only an object or an array at its top, hence the detour for scalars: the
// value 5 is encoded as "[5]", and dropping the first and last character leaves "5". The
// Content-Type set here replaces an earlier one.
HttpRequest& HttpRequest::json(const QJsonValue& value) {
    QByteArray encoded;
    if (value.isObject())
        encoded = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        encoded = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else  // a scalar: encode it inside an array and strip the brackets
        encoded = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    body = encoded;
    return header("Content-Type", "application/json");
}

HttpRequest& HttpRequest::text(const QString& value, const QByteArray& contentType) {
    body = value.toUtf8();
    return header("Content-Type", contentType);
}

// Removes the name in whatever case it was written before appending, so setting a header twice
// keeps only the last value. Returns the request itself for chaining.
HttpRequest& HttpRequest::header(const QByteArray& name, const QByteArray& value) {
    headers.removeIf([&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
    headers.append(qMakePair(name, value));
    return *this;
}

// Only the media type before the first ";" counts: "application/problem+json; charset=utf-8" is
// text because it contains "json".
bool isTextContentType(const QByteArray& contentType) {
    const QByteArray media = contentType.split(';').value(0).trimmed().toLower();
    return media.startsWith("text/") || media.contains("json") || media.contains("xml");
}

// Judges by the first character that is not white space within 32 bytes: "{" or "[" suggests JSON,
// "<" suggests XML or HTML. Empty input gives false.
bool looksLikeTextAnswer(const QByteArray& firstBytes) {
    const QString head = QString::fromUtf8(firstBytes.left(32)).trimmed();
    return head.startsWith(u'{') || head.startsWith(u'[') || head.startsWith(u'<');
}

// ---------------------------------------------------------------------------------------
// The client's shared state, kept alive by every request in flight.

struct HttpClient::Impl {
    QString baseUrl;
    HttpHeaders defaultHeaders;
    HttpTimeouts timeouts = HttpClient::defaultTimeouts;
    QList<Interceptor> interceptors;
    // Headers that sendWith drops once a redirect leads to another origin; addCredentialHeader
    // extends the list.
    QList<QByteArray> credentialHeaders{"Authorization", "Proxy-Authorization", "Cookie"};
    // The last request of a client that is gone may end inside a signal of the manager's
    // own reply: the manager goes later, never during that emission.
    struct DeleteLater {
        void operator()(QObject* object) const { object->deleteLater(); }
    };
    // Created with the Impl and shared by its requests, so it must outlive the last Reply;
    // Reply::owner sees to that.
    std::unique_ptr<QNetworkAccessManager, DeleteLater> manager{new QNetworkAccessManager()};
};

// One reply in flight with its time-out watch.
struct HttpStream::Reply {
    std::shared_ptr<HttpClient::Impl> owner;  // keeps the manager alive
    QNetworkReply* reply = nullptr;
    QUrl url;
    HttpTimeouts timeouts;
    QTimer timer;
    // The step the timer currently measures. It becomes the error kind if the timer fires.
    HttpError::Kind phase = HttpError::Kind::connectionTimeout;
    // Set only by the timer. It tells failure() that the abort came from a time-out and not from a
    // cancelled request.
    std::optional<HttpError::Kind> timedOut;
    // The bound that HttpStream::next() enforces; readRest gets its own bound as an argument.
    qint64 maxBytes = 0;
    qint64 read = 0;
    // Once true, no more is read from the reply. It is set at the regular end as well as on an
    // error, so readers must look at the error too.
    bool ended = false;
    std::optional<HttpError> error;

    // Signals are cut off first, because abort() makes the reply emit finished, and the handlers
    // would then run on an object that is being destroyed. deleteLater() is used since this may
    // run inside one of the reply's own signals.
    ~Reply() {
        if (!reply)
            return;
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    }

    // Starting a running timer restarts it, so each limit applies to the time since the last sign
    // of progress and not to the whole transfer.
    void arm(HttpError::Kind kind, std::chrono::milliseconds interval) {
        phase = kind;
        timer.start(interval);
    }

    void watch() {
        timer.setSingleShot(true);
        // timedOut must be set before abort(): the abort finishes the reply, which can resume a
        // waiting coroutine that calls failure() straight away.
        QObject::connect(&timer, &QTimer::timeout, reply, [this] {
            timedOut = phase;
            reply->abort();
        });
        const auto receiving = [this] { arm(HttpError::Kind::receiveTimeout, timeouts.receive); };
        QObject::connect(reply, &QNetworkReply::socketStartedConnecting, reply,
                         [this] { arm(HttpError::Kind::connectionTimeout, timeouts.connect); });
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [this](qint64 sent, qint64) {
            // A report of zero bytes sent is no progress, so it leaves the current phase and its
            // timer alone.
            if (sent > 0)
                arm(HttpError::Kind::sendTimeout, timeouts.send);
        });
        // From the moment the request is out, headers and each piece of data restart the receive
        // limit. A long download therefore goes on as long as data keeps coming.
        QObject::connect(reply, &QNetworkReply::requestSent, reply, receiving);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, receiving);
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, receiving);
        QObject::connect(reply, &QNetworkReply::finished, reply, [this] { timer.stop(); });
        // Covers the time before the socket starts connecting as well. A request on a reused
        // connection may never signal a connect, so the timer cannot wait for that.
        arm(HttpError::Kind::connectionTimeout, timeouts.connect);
    }

    // The attribute is invalid until a status line arrives, and toInt() then gives 0; the rest of
    // the code reads 0 as "no HTTP answer".
    int status() const { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

    QString sanitize(QString text) const {
        // Qt's error strings may quote the address; never let the query reach a log line.
        for (const auto format : {QUrl::FullyEncoded, QUrl::PrettyDecoded}) {
            // toString keeps a password in the address and toDisplayString leaves it out, so both
            // spellings are replaced, each in encoded and readable form.
            text.replace(url.toString(format), HttpClient::loggable(url));
            text.replace(url.toDisplayString(format), HttpClient::loggable(url));
        }
        return text;
    }

    HttpError failure() const {
        HttpError e;
        e.status = status();
        // Must come before the look at reply->error(): after the timer's abort Qt reports
        // OperationCanceledError, which would otherwise turn a time-out into "cancelled".
        if (timedOut) {
            e.kind = *timedOut;
            const auto ms = *timedOut == HttpError::Kind::connectionTimeout ? timeouts.connect
                            : *timedOut == HttpError::Kind::sendTimeout     ? timeouts.send
                                                                            : timeouts.receive;
            const char* what = *timedOut == HttpError::Kind::connectionTimeout ? "connect"
                               : *timedOut == HttpError::Kind::sendTimeout     ? "send"
                                                                               : "receive";
            e.message =
                QStringLiteral("The %1 time-out of %2 ms was exceeded").arg(QLatin1String(what)).arg(ms.count());
            return e;
        }
        switch (reply->error()) {
            case QNetworkReply::ConnectionRefusedError:
                e.kind = HttpError::Kind::connectionError;
                e.message = QStringLiteral("Connection refused");
                break;
            case QNetworkReply::RemoteHostClosedError:
                e.kind = HttpError::Kind::connectionError;
                e.message = QStringLiteral("The server closed the connection");
                break;
            case QNetworkReply::HostNotFoundError:
                e.kind = HttpError::Kind::connectionError;
                e.message = QStringLiteral("Host not found");
                break;
            case QNetworkReply::TimeoutError:
                e.kind = HttpError::Kind::connectionTimeout;
                e.message = QStringLiteral("The connection timed out");
                break;
            // Only an abort that the timer did not cause gets here, since time-outs have returned
            // above.
            case QNetworkReply::OperationCanceledError:
                e.kind = HttpError::Kind::cancelled;
                e.message = QStringLiteral("Cancelled");
                break;
            case QNetworkReply::SslHandshakeFailedError:
                e.kind = HttpError::Kind::badCertificate;
                e.message = sanitize(reply->errorString());
                break;
            default:
                e.kind = HttpError::Kind::connectionError;
                e.message = sanitize(reply->errorString());
                break;
        }
        return e;
    }

    // A transfer error that ends a body read after the response began.
    bool transferFailed() const {
        // For example, a 404 gives ContentNotFoundError, which lies above ContentAccessDenied in
        // Qt's enum, so the result is false and the body counts as complete. RemoteHostClosedError
        // lies below it and gives true.
        if (timedOut)
            return true;
        if (reply->error() == QNetworkReply::NoError)
            return false;
        // Qt reports error statuses as errors too; with a status those are not transfer faults.
        return reply->error() < QNetworkReply::ContentAccessDenied ||
               reply->error() == QNetworkReply::ProtocolFailure || reply->error() == QNetworkReply::UnknownNetworkError;
    }
};

namespace {

// Suspends until `ready` holds for the reply, re-checking whenever the reply reports
// headers, data or its end.
struct ReplyWait {
    QNetworkReply* reply;
    // Must hold for a finished reply, otherwise a coroutine could wait after the last signal has
    // passed.
    bool (*ready)(QNetworkReply*);
    QList<QMetaObject::Connection> connections;

    // When the condition already holds there is no suspension; the signal that announced it may be
    // over and would not come again.
    bool await_ready() const { return ready(reply); }
    void await_suspend(std::coroutine_handle<> handle) {
        const auto check = [this, handle] {
            if (!ready(reply))
                return;
            // All connections go before the resume, or a later signal would resume the same
            // coroutine a second time. This object lives in the coroutine's frame, which may be
            // gone when resume() returns, so nothing may touch it afterwards.
            for (const auto& c : std::as_const(connections))
                QObject::disconnect(c);
            connections.clear();
            handle.resume();
        };
        connections << QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, check)
                    << QObject::connect(reply, &QNetworkReply::readyRead, reply, check)
                    << QObject::connect(reply, &QNetworkReply::finished, reply, check);
    }
    void await_resume() const {}
};

bool headersOrEnd(QNetworkReply* r) {
    return r->isFinished() || r->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}
// Also true for a finished reply without data, so callers must check which of the two happened.
bool dataOrEnd(QNetworkReply* r) { return r->isFinished() || r->bytesAvailable() > 0; }

// Compares in lower case only; HttpResponse::contentType() has already lowered the value. Types
// such as "application/problem+json" count through their suffix.
bool isJsonType(const QByteArray& contentType) {
    const QByteArray media = contentType.split(';').value(0).trimmed();
    return media == "application/json" || media == "text/json" || media.endsWith("+json");
}

QString queryValue(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) ==
               b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

bool isHttpScheme(const QUrl& url) {
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

void removeHeader(HttpHeaders& headers, const QByteArray& name) {
    headers.removeIf([&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

// Starts exactly one exchange, without waiting for it. Redirects are left to sendWith, which must
// count them and drop credentials between hops, and cookies are sent only if the given headers
// contain them.
std::shared_ptr<HttpStream::Reply> startReply(const std::shared_ptr<HttpClient::Impl>& impl, const QByteArray& method,
                                              const QUrl& url, const HttpHeaders& headers,
                                              const std::optional<QByteArray>& body, const HttpTimeouts& timeouts,
                                              bool stream) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);

    QNetworkAccessManager& nam = *impl->manager;
    QNetworkReply* reply = nullptr;
    // Qt's plain calls for GET and DELETE are used only without a body; with one, the request goes
    // through sendCustomRequest, as do other methods.
    if (method == "GET" && !body)
        reply = nam.get(request);
    else if (method == "HEAD")
        reply = nam.head(request);
    else if (method == "POST")
        reply = nam.post(request, body.value_or(QByteArray()));
    else if (method == "PUT")
        reply = nam.put(request, body.value_or(QByteArray()));
    else if (method == "DELETE" && !body)
        reply = nam.deleteResource(request);
    else
        reply = nam.sendCustomRequest(request, method, body.value_or(QByteArray()));

    auto r = std::make_shared<HttpStream::Reply>();
    r->owner = impl;
    r->reply = reply;
    r->url = url;
    r->timeouts = timeouts;
    // Lets Qt hold about 1 MiB of unread data and then stop taking more from the socket, so a slow
    // reader of a large stream does not fill the memory.
    if (stream)
        reply->setReadBufferSize(1024 * 1024);
    // Comes last because the watch needs the reply and the time-outs to be set.
    r->watch();
    return r;
}

// Reads the rest of the body into memory, at most `maxBytes`; failures land in r.error.
QCoro::Task<QByteArray> readRest(std::shared_ptr<HttpStream::Reply> r, qint64 maxBytes) {
    QByteArray data;
    // Without a Content-Length header this is 0, so the early refusal is skipped and only the
    // count during reading limits the body.
    const qint64 announced = r->reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (announced > maxBytes) {
        r->error = HttpError{HttpError::Kind::tooLarge,
                             r->status(),
                             QStringLiteral("The body of %1 bytes passes the bound of %2").arg(announced).arg(maxBytes),
                             {}};
        r->ended = true;
        co_return data;
    }
    while (!r->ended) {
        ReplyWait wait{r->reply, dataOrEnd, {}};
        co_await wait;
        const QByteArray chunk = r->reply->readAll();
        r->read += chunk.size();
        data += chunk;
        // Checked after each chunk, since the length may be unknown or wrong. The data read so far
        // is returned along with the error.
        if (data.size() > maxBytes) {
            r->error = HttpError{HttpError::Kind::tooLarge,
                                 r->status(),
                                 QStringLiteral("The body passes the bound of %1 bytes").arg(maxBytes),
                                 {}};
            r->ended = true;
            r->reply->abort();
            break;
        }
        // A reply can be finished while bytes still wait in its buffer, so the body has ended only
        // when both conditions hold.
        if (r->reply->isFinished() && r->reply->bytesAvailable() == 0) {
            r->ended = true;
            if (r->transferFailed())
                r->error = r->failure();
        }
    }
    co_return data;
}

QCoro::Task<HttpResponse> sendWith(std::shared_ptr<HttpClient::Impl> impl, HttpRequest request) {
    // Interceptors see the request once, before its fields are used, and do not run again for a
    // redirect.
    for (const auto& interceptor : std::as_const(impl->interceptors))
        interceptor(request);
    // Starts from the client's defaults and lets the request replace them by name in any case: a
    // request's "cookie" removes a default "Cookie" instead of being sent beside it.
    HttpHeaders headers = impl->defaultHeaders;
    for (const auto& [name, value] : std::as_const(request.headers)) {
        removeHeader(headers, name);
        headers.append(qMakePair(name, value));
    }
    const HttpTimeouts timeouts = request.timeouts.value_or(impl->timeouts);
    const bool streaming = request.responseType == HttpResponseType::stream;
    // A bound of zero or less selects the default for the response type; streams have a default of
    // their own.
    const qint64 bound = request.maxBytes > 0 ? request.maxBytes
                         : streaming          ? HttpClient::defaultMaxDownloadBytes
                                              : HttpClient::defaultMaxBytes;
    QByteArray method = request.method;
    std::optional<QByteArray> body = request.body;
    // The query is already percent-encoded, so the address is parsed as encoded text and not
    // encoded again. A path that has a query is continued: "/a?x=1" with y=2 gives "/a?x=1&y=2".
    QUrl url = QUrl::fromEncoded(HttpClient::joinUrl(impl->baseUrl, request.path).toUtf8() +
                                     (request.query.isEmpty() ? QByteArray()
                                                              : (request.path.contains(u'?') ? "&" : "?") +
                                                                    HttpClient::encodeQuery(request.query)),
                                 QUrl::TolerantMode);

    HttpResponse response;
    for (int hop = 0;; ++hop) {
        // Starts afresh for each hop so that headers of a redirect answer do not mix with those of
        // the final one.
        response = HttpResponse();
        response.url = url;
        if (!url.isValid() || !isHttpScheme(url) || url.host().isEmpty()) {
            response.error = HttpError{HttpError::Kind::unknown, 0, QStringLiteral("Invalid URL"), {}};
            co_return response;
        }
        auto r = startReply(impl, method, url, headers, body, timeouts, streaming);
        r->maxBytes = bound;
        ReplyWait wait{r->reply, headersOrEnd, {}};
        co_await wait;
        response.status = r->status();
        // The wait ended without a status line, so the exchange failed before any answer.
        if (response.status == 0) {
            response.error = r->failure();
            co_return response;
        }
        for (const auto& pair : r->reply->rawHeaderPairs())
            response.headers.append(pair);

        // A redirect status without a Location header is not followed and goes on below as an
        // ordinary answer.
        const QByteArray location = response.header("location");
        if (request.followRedirects && !location.isEmpty() &&
            (response.status == 301 || response.status == 302 || response.status == 303 || response.status == 307 ||
             response.status == 308)) {
            // A relative Location is resolved against the address of this hop, not against the
            // client's base URL.
            const QUrl next = url.resolved(QUrl::fromEncoded(location, QUrl::TolerantMode));
            // hop equals the number of redirects already followed, so kMaxRedirects of them are
            // allowed and the next one fails.
            if (hop >= HttpClient::kMaxRedirects || !isHttpScheme(next)) {
                response.error =
                    HttpError{HttpError::Kind::redirectError,
                              response.status,
                              hop >= HttpClient::kMaxRedirects ? QStringLiteral("Too many redirects")
                                                               : QStringLiteral("Redirect to an unsupported address"),
                              {}};
                co_return response;
            }
            // The headers are removed for all later hops too; a chain that returns to the first
            // origin does not get them back.
            if (!sameOrigin(url, next)) {
                for (const auto& name : std::as_const(impl->credentialHeaders))
                    removeHeader(headers, name);
            }
            // A 303, and a 301 or 302 after a POST, continue as a GET without a body, though HEAD
            // stays HEAD. With 307 and 308 the method and body are repeated. Content-Type goes
            // along with the body it described.
            if (response.status == 303 || ((response.status == 301 || response.status == 302) && method == "POST")) {
                if (method != "HEAD")
                    method = "GET";
                body.reset();
                removeHeader(headers, "Content-Type");
            }
            // The next pass lets go of this hop's Reply, whose destructor aborts a transfer still
            // running; the redirect's own body is never read.
            url = next;
            continue;
        }

        // A validateStatus function replaces the 2xx rule completely instead of adding to it.
        const bool accepted = request.validateStatus ? request.validateStatus(response.status)
                                                     : (response.status >= 200 && response.status <= 299);
        // Only an accepted answer becomes a stream, which keeps the Reply and thereby the manager
        // alive. A refused one is read into memory below even when streaming was asked for.
        if (accepted && streaming) {
            response.stream = std::make_shared<HttpStream>(r);
            co_return response;
        }
        // Error answers are read whole too (bounded), so their text can be logged.
        const qint64 readBound = accepted ? bound : std::min<qint64>(bound, 1024 * 1024);
        const QByteArray data = co_await readRest(r, readBound);
        response.bytes = data;
        // Tested before r->error on purpose: a refused status is reported as badResponse even if
        // reading its body failed, with whatever part was read.
        if (!accepted) {
            response.error = HttpError{HttpError::Kind::badResponse, response.status,
                                       QStringLiteral("The server answered with status %1").arg(response.status),
                                       QString::fromUtf8(data)};
            co_return response;
        }
        if (r->error) {
            response.error = r->error;
            response.error->body = QString::fromUtf8(data);
            co_return response;
        }
        if (request.responseType == HttpResponseType::decoded) {
            if (isJsonType(response.contentType())) {
                response.isJson = true;
                // An empty body of a JSON type is no error: isJson is true and the json value
                // keeps its initial state.
                if (!data.trimmed().isEmpty()) {
                    // Parsed inside an array so that scalar documents decode too.
                    QJsonParseError parseError;
                    // The body 5 becomes an array of one element and is taken out again below. The
                    // body "1,2" would parse as two elements, so the size check refuses it.
                    const QJsonDocument doc = QJsonDocument::fromJson("[" + data + "\n]", &parseError);
                    if (parseError.error != QJsonParseError::NoError || doc.array().size() != 1) {
                        response.error = HttpError{
                            HttpError::Kind::decodeError, response.status,
                            QStringLiteral("The body is not valid JSON: ") +
                                (parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                              : QStringLiteral("more than one value")),
                            QString::fromUtf8(data)};
                        co_return response;
                    }
                    response.json = doc.array().at(0);
                }
            } else {
                response.text = QString::fromUtf8(data);
            }
        }
        co_return response;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Streams

HttpStream::HttpStream(std::shared_ptr<Reply> reply) : m_reply(std::move(reply)) {}
HttpStream::~HttpStream() = default;

// Gives the next piece of at most 1 MiB. An empty result means the end or a failure, and error()
// tells which.
QCoro::Task<QByteArray> HttpStream::next() {
    auto r = m_reply;  // the stream may be dropped while this waits
    while (!r->ended) {
        ReplyWait wait{r->reply, dataOrEnd, {}};
        co_await wait;
        // Waiting bytes are handed out before the end is examined, so data received ahead of a
        // broken connection still reaches the caller and the error shows up only afterwards.
        if (r->reply->bytesAvailable() > 0) {
            QByteArray chunk = r->reply->read(qMin<qint64>(r->reply->bytesAvailable(), 1024 * 1024));
            r->read += chunk.size();
            // Counts all bytes since the start of the stream. The chunk that passes the bound is
            // dropped, not returned.
            if (r->read > r->maxBytes) {
                r->error = HttpError{HttpError::Kind::tooLarge,
                                     r->status(),
                                     QStringLiteral("The body passes the bound of %1 bytes").arg(r->maxBytes),
                                     {}};
                r->ended = true;
                r->reply->abort();
                co_return QByteArray();
            }
            co_return chunk;
        }
        if (r->reply->isFinished()) {
            r->ended = true;
            if (r->transferFailed())
                r->error = r->failure();
        }
    }
    co_return QByteArray();
}

// Reads what earlier calls of next() have left. The bound applies to this remainder, and zero or
// less selects the default for bodies held in memory.
QCoro::Task<QByteArray> HttpStream::readAll(qint64 maxBytes) {
    auto r = m_reply;
    const qint64 bound = maxBytes > 0 ? maxBytes : HttpClient::defaultMaxBytes;
    co_return co_await readRest(r, bound);
}

// Becomes true only when a read has met the end or failed; after the last chunk it is still false
// until next() is called again.
bool HttpStream::atEnd() const { return m_reply->ended; }
const std::optional<HttpError>& HttpStream::error() const { return m_reply->error; }
qint64 HttpStream::bytesRead() const { return m_reply->read; }

// ---------------------------------------------------------------------------------------
// The client

HttpClient::HttpClient(QString baseUrl, HttpHeaders defaultHeaders) : m_impl(std::make_shared<Impl>()) {
    m_impl->baseUrl = std::move(baseUrl);
    m_impl->defaultHeaders = std::move(defaultHeaders);
}

// Requests still running hold the Impl themselves and go on after the client is destroyed.
HttpClient::~HttpClient() = default;

const QString& HttpClient::baseUrl() const { return m_impl->baseUrl; }
const HttpHeaders& HttpClient::defaultHeaders() const { return m_impl->defaultHeaders; }

// A request copies the defaults when it starts, so a change here does not reach one already in
// flight.
void HttpClient::setDefaultHeader(const QByteArray& name, const QByteArray& value) {
    removeHeader(m_impl->defaultHeaders, name);
    m_impl->defaultHeaders.append(qMakePair(name, value));
}

const HttpTimeouts& HttpClient::timeouts() const { return m_impl->timeouts; }
void HttpClient::setTimeouts(const HttpTimeouts& timeouts) { m_impl->timeouts = timeouts; }
void HttpClient::addInterceptor(Interceptor interceptor) { m_impl->interceptors.append(std::move(interceptor)); }
void HttpClient::addCredentialHeader(const QByteArray& name) { m_impl->credentialHeaders.append(name); }

// Not a coroutine itself: it passes the Impl by value to sendWith, so the task never refers back
// to this client object. The other request methods do the same.
QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request) { return sendWith(m_impl, std::move(request)); }

// The arguments are copied into the request before the coroutine starts, so the caller's
// references need not outlive this call.
QCoro::Task<HttpResponse> HttpClient::get(const QString& path, const HttpQuery& query, HttpResponseType type) {
    HttpRequest request;
    request.path = path;
    request.query = query;
    request.responseType = type;
    return sendWith(m_impl, std::move(request));
}

QCoro::Task<HttpResponse> HttpClient::head(const QString& path, const HttpHeaders& headers) {
    HttpRequest request;
    request.method = "HEAD";
    request.path = path;
    request.headers = headers;
    // The caller gets the redirect answer itself, with its Location header. The default status
    // rule makes it a badResponse, but the headers are filled in.
    request.followRedirects = false;
    return sendWith(m_impl, std::move(request));
}

namespace {
// A response that already failed, or that has no stream, comes back unchanged. On success the file
// is in place and the returned response no longer holds a stream.
QCoro::Task<HttpResponse> saveStreamTo(HttpResponse response, QString savePath, bool rejectTextBody) {
    if (!response.ok() || !response.stream)
        co_return response;
    const std::shared_ptr<HttpStream> stream = std::move(response.stream);
    response.stream.reset();
    const auto fail = [&](HttpError::Kind kind, const QString& message) {
        response.error = HttpError{kind, response.status, message, {}};
        return response;
    };
    // The declared type is checked before the folder or file is touched.
    if (rejectTextBody && isTextContentType(response.contentType()))
        co_return fail(HttpError::Kind::unexpectedText, QStringLiteral("Unexpected text response"));
    if (!makeDirectories(QFileInfo(savePath).absolutePath()))
        co_return fail(HttpError::Kind::fileError, QStringLiteral("Cannot create the folder of the file"));
    // QSaveFile writes to a temporary file and replaces the target only in commit(). Each return
    // before that discards the temporary file and leaves an existing target as it was.
    QSaveFile file(savePath);
    if (!openPrivately(file))
        co_return fail(HttpError::Kind::fileError, file.errorString());
    qint64 written = 0;
    for (;;) {
        const QByteArray chunk = co_await stream->next();
        if (chunk.isEmpty())
            break;
        // Some servers send an error text under a media type, so the first chunk is inspected as
        // well; later chunks are not.
        if (written == 0 && rejectTextBody && looksLikeTextAnswer(chunk))
            co_return fail(HttpError::Kind::unexpectedText, QStringLiteral("Unexpected text response"));
        if (file.write(chunk) != chunk.size())
            co_return fail(HttpError::Kind::fileError, file.errorString());
        written += chunk.size();
    }
    // When the header is missing or not a number, lengthOk is false and the length checks are
    // skipped.
    bool lengthOk = false;
    const qint64 announced = response.header("content-length").trimmed().toLongLong(&lengthOk);
    const bool cutShort = lengthOk && written < announced;
    // A connection closed before the announced length is a short body, not a fault of
    // the transfer as such.
    if (stream->error() && !(cutShort && stream->error()->kind == HttpError::Kind::connectionError)) {
        response.error = stream->error();
        co_return response;
    }
    if (lengthOk && announced != written)
        co_return fail(HttpError::Kind::incompleteBody,
                       QStringLiteral("The body ended after %1 of %2 bytes").arg(written).arg(announced));
    // An empty answer passes the checks above when no length, or a length of 0, was announced. It
    // is refused only for callers that expect media.
    if (rejectTextBody && written == 0)
        co_return fail(HttpError::Kind::incompleteBody, QStringLiteral("Empty response"));
    if (!file.commit())
        co_return fail(HttpError::Kind::fileError, file.errorString());
    co_return response;
}

QCoro::Task<HttpResponse> downloadWith(std::shared_ptr<HttpClient::Impl> impl, HttpRequest request, QString savePath,
                                       bool rejectTextBody) {
    // Overrides the response type in the request, because saveStreamTo needs a stream.
    request.responseType = HttpResponseType::stream;
    // Byte counts must match "content-length": no transparent decompression.
    if (std::none_of(request.headers.begin(), request.headers.end(),
                     [](const auto& h) { return h.first.compare("Accept-Encoding", Qt::CaseInsensitive) == 0; }))
        request.header("Accept-Encoding", "identity");
    HttpResponse response = co_await sendWith(impl, std::move(request));
    co_return co_await saveStreamTo(std::move(response), savePath, rejectTextBody);
}
}  // namespace

QCoro::Task<HttpResponse> HttpClient::saveStream(HttpResponse response, const QString& savePath, bool rejectTextBody) {
    return saveStreamTo(std::move(response), savePath, rejectTextBody);
}

QCoro::Task<HttpResponse> HttpClient::download(HttpRequest request, const QString& savePath, bool rejectTextBody) {
    return downloadWith(m_impl, std::move(request), savePath, rejectTextBody);
}

// Joins path and query in the same way as sendWith, but sends nothing; default headers and
// interceptors have no part in the result.
QUrl HttpClient::buildUrl(const QString& path, const HttpQuery& query) const {
    QByteArray text = joinUrl(m_impl->baseUrl, path).toUtf8();
    if (!query.isEmpty())
        text += (path.contains(u'?') ? "&" : "?") + encodeQuery(query);
    return QUrl::fromEncoded(text, QUrl::TolerantMode);
}

QString HttpClient::joinUrl(const QString& base, const QString& path) {
    const bool absolute = path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                          path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    QString url = absolute ? path : base + path;
    const qsizetype schemeEnd = url.indexOf(QLatin1String("://"));
    // Copying starts behind "://", so the two slashes of the scheme are not merged.
    qsizetype i = schemeEnd >= 0 ? schemeEnd + 3 : 0;
    QString out = url.left(i);
    out.reserve(url.size());
    for (; i < url.size(); ++i) {
        const QChar c = url[i];
        if (c == u'?' || c == u'#') {  // the query and fragment stay as they are
            out += QStringView(url).mid(i);
            break;
        }
        // The size test spares a slash directly behind "://". An address with an empty host thus
        // keeps its form, and sendWith refuses it as invalid.
        if (c == u'/' && out.endsWith(u'/') && out.size() > (schemeEnd >= 0 ? schemeEnd + 3 : 0))
            continue;
        out += c;
    }
    return out;
}

// A list repeats its key: id with a and b gives "id=a&id=b", and an empty list adds nothing. Keys
// and values are percent-encoded separately, so "&" or "=" inside a value becomes "%26" or "%3D"
// and cannot split it.
QByteArray HttpClient::encodeQuery(const HttpQuery& query) {
    QByteArray out;
    const auto add = [&out](const QString& key, const QString& value) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    };
    for (const auto& [key, value] : query) {
        if (value.typeId() == QMetaType::QStringList) {
            for (const QString& item : value.toStringList())
                add(key, item);
        } else if (value.typeId() == QMetaType::QVariantList) {
            for (const QVariant& item : value.toList())
                add(key, queryValue(item));
        } else {
            add(key, queryValue(value));
        }
    }
    return out;
}

QString HttpClient::loggable(const QUrl& url) {
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

}  // namespace vestrel
