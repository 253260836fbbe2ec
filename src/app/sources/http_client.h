#pragma once
// The one HTTP client of the program, on QNetworkAccessManager. Every server the program
// talks to (Emby, Navidrome, Feiniu, WebDAV, the redirect probe) goes through it.
//
// - A request path beginning with "/" is appended to the base URL and every doubled "/"
//   after "://" is reduced to one; an absolute "http(s)://" path is used as it stands.
// - Query parameters keep their order; a list value becomes one repeated parameter per
//   element; every key and value is percent-encoded (everything but A-Z a-z 0-9 - . _ ~,
//   so "+" travels as "%2B"); booleans are "true"/"false", numbers decimal.
// - A status outside 200..299 is an error unless the request brings its own check.
// - Bodies are decoded by content type: JSON decoded (an empty JSON body decodes to
//   nothing), anything else UTF-8 text; or kept as raw bytes; or handed over as a stream.
// - Three time-outs (connect, send, receive) watch every request; the receive time-out
//   counts from the last byte that arrived.
// - Redirects are followed by hand (or not at all, for the redirect probe); credentials
//   (Authorization, Cookie and the headers a caller marks) never go to another origin.
// - Bodies read into memory are bounded; downloads go to a file atomically: a failed
//   download leaves no file at the save path.
// - TLS certificate checks stay on, and cookies are never stored or sent implicitly.
// - Errors never throw: the response carries an `HttpError`. Its message never holds the
//   request's query.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vestrel {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;
// Ordered query parameters. A value is text, a number, a bool, or a list of those
// (QStringList / QVariantList), which becomes one repeated parameter per element.
using HttpQuery = QList<QPair<QString, QVariant>>;

struct HttpTimeouts {
    std::chrono::milliseconds connect{10000};
    std::chrono::milliseconds send{15000};
    std::chrono::milliseconds receive{15000};
};

enum class HttpResponseType {
    decoded,  // JSON decoded or UTF-8 text, by content type
    bytes,    // the raw body
    stream,   // the body is read by the caller, chunk by chunk, from `HttpResponse::stream`
};

struct HttpError {
    enum class Kind {
        connectionError,  // refused, unreachable, closed early
        connectionTimeout,
        sendTimeout,
        receiveTimeout,
        badResponse,     // the status check failed
        badCertificate,  // TLS failure
        tooLarge,        // the body passed its bound
        redirectError,   // too many redirects, or a redirect to an unsupported scheme
        decodeError,     // a body declared as JSON that is not JSON
        fileError,       // a download could not be written
        unexpectedText,  // a download whose body is a text answer, not a file
        incompleteBody,  // a download whose body is empty or shorter or longer than announced
        cancelled,
        unknown,
    };
    Kind kind = Kind::unknown;
    int status = 0;   // 0: no response
    QString message;  // never holds the query of the URL
    QString body;     // the response body as text, empty without a response

    // The kind as a word ("connectionError", "badResponse", ...) for log lines.
    QString kindName() const;
    bool hasResponse() const { return status != 0; }
    // The status for log lines: the number, or "null" without a response.
    QString statusText() const;
    // The body for log lines (see loggableBody), or "null" without a response.
    QString bodyText() const;
    // The server could not be used at all: the connection failed, broke or went silent,
    // or a gateway in front of it reached no server (502, 503, 504). Tells a server that
    // is gone from a file that is missing or damaged.
    bool isUnreachable() const;
    static bool isGatewayFailure(int status) { return status == 502 || status == 503 || status == 504; }
};

class HttpStream;

struct HttpResponse {
    int status = 0;  // 0: no response
    QUrl url;        // the address that answered (after redirects)
    HttpHeaders headers;
    QByteArray bytes;  // the raw body (decoded and bytes responses)
    bool isJson = false;
    QJsonValue json{QJsonValue::Undefined};  // decoded JSON; undefined for an empty JSON body
    QString text;                            // the body as UTF-8 text when it is not JSON
    std::shared_ptr<HttpStream> stream;      // stream responses whose status passed
    std::optional<HttpError> error;

    bool ok() const { return !error.has_value(); }
    // A decoded body came: JSON that is not empty, or any text (the empty text included).
    bool hasData() const { return ok() && (!isJson || !json.isUndefined()); }
    // The decoded body as an object (empty when it is no JSON object).
    QJsonObject object() const { return json.toObject(); }
    bool isObject() const { return isJson && json.isObject(); }
    // A header by name, case-insensitive; empty when absent.
    QByteArray header(const QByteArray& name) const;
    // The content type in lower case, empty when absent.
    QByteArray contentType() const;
};

struct HttpRequest {
    QByteArray method = "GET";  // any method name (PROPFIND, MKCOL, ...)
    QString path;               // "/..." below the base URL, or an absolute URL
    HttpQuery query;
    HttpHeaders headers;  // added to (and replacing) the default headers
    std::optional<QByteArray> body;
    HttpResponseType responseType = HttpResponseType::decoded;
    // Which statuses count as success; none: 200..299.
    std::function<bool(int)> validateStatus;
    bool followRedirects = true;
    std::optional<HttpTimeouts> timeouts;  // none: the client's
    qint64 maxBytes = 0;                   // bound of a body read into memory; 0: the default

    // A JSON body with the content type "application/json".
    HttpRequest& json(const QJsonValue& value);
    // A text body with the given content type.
    HttpRequest& text(const QString& value, const QByteArray& contentType = "text/plain; charset=utf-8");
    HttpRequest& header(const QByteArray& name, const QByteArray& value);
};

// The body of a stream response. Read it with `next` until `atEnd`; a failure ends the
// stream and is kept in `error`. Dropping the stream aborts the transfer.
class HttpStream {
public:
    struct Reply;
    explicit HttpStream(std::shared_ptr<Reply> reply);
    ~HttpStream();
    HttpStream(const HttpStream&) = delete;
    HttpStream& operator=(const HttpStream&) = delete;

    // The next chunk of the body; empty at the end or after a failure.
    QCoro::Task<QByteArray> next();
    // The rest of the body, at most `maxBytes` (0: the client's default bound); a longer
    // body fails with tooLarge.
    QCoro::Task<QByteArray> readAll(qint64 maxBytes = 0);
    bool atEnd() const;
    const std::optional<HttpError>& error() const;
    qint64 bytesRead() const;

private:
    std::shared_ptr<Reply> m_reply;
};

class HttpClient {
public:
    using Interceptor = std::function<void(HttpRequest&)>;

    // Time-outs every new client starts with; tests shorten them.
    static inline HttpTimeouts defaultTimeouts{};
    // Bound of a body read into memory, and of a download.
    static inline qint64 defaultMaxBytes = 256LL * 1024 * 1024;
    static inline qint64 defaultMaxDownloadBytes = 8LL * 1024 * 1024 * 1024;
    static constexpr int kMaxRedirects = 10;

    explicit HttpClient(QString baseUrl = {}, HttpHeaders defaultHeaders = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    const QString& baseUrl() const;
    const HttpHeaders& defaultHeaders() const;
    void setDefaultHeader(const QByteArray& name, const QByteArray& value);
    const HttpTimeouts& timeouts() const;
    void setTimeouts(const HttpTimeouts& timeouts);
    // Runs before each request is sent, in the order added; it may change anything.
    void addInterceptor(Interceptor interceptor);
    // Headers that carry credentials besides Authorization and Cookie; dropped when a
    // redirect leaves the origin.
    void addCredentialHeader(const QByteArray& name);

    // Sends one request. The client may be destroyed while it runs.
    QCoro::Task<HttpResponse> send(HttpRequest request);
    QCoro::Task<HttpResponse> get(const QString& path, const HttpQuery& query = {},
                                  HttpResponseType type = HttpResponseType::decoded);
    // A HEAD request that does not follow redirects.
    QCoro::Task<HttpResponse> head(const QString& path, const HttpHeaders& headers = {});
    // Streams the body of the answer into `savePath` (parent directories created). The
    // file appears only when the whole body arrived: status accepted, no transfer error,
    // and as many bytes as "content-length" announced (else incompleteBody). With
    // `rejectTextBody` the body must be a media file: a JSON, XML or text/* content type,
    // or first bytes that look like a text answer ("{", "[" or "<" after white space) fail
    // with unexpectedText, an empty body with incompleteBody. The response carries no body.
    QCoro::Task<HttpResponse> download(HttpRequest request, const QString& savePath, bool rejectTextBody = false);
    // The same for a stream response already at hand (its body not yet read).
    static QCoro::Task<HttpResponse> saveStream(HttpResponse response, const QString& savePath,
                                                bool rejectTextBody = false);

    // The full address of a request path with its query (see the top of this file).
    QUrl buildUrl(const QString& path, const HttpQuery& query = {}) const;
    static QString joinUrl(const QString& base, const QString& path);
    static QByteArray encodeQuery(const HttpQuery& query);
    // The URL without user info and query, for log lines.
    static QString loggable(const QUrl& url);

    struct Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

// How much of an error body a log line keeps.
constexpr int kLoggedBodyChars = 200;
// An answer's body as a log line may show it: the values of credentials a server may echo
// ("t", "s", "p", "token", "api_key" and other tokens as query, form or JSON entries;
// authorization, token and cookie headers) masked, white space runs (line breaks
// included) made one blank, and at most the first kLoggedBodyChars characters.
QString loggableBody(const QString& body);

// A body that starts, after white space, with "{", "[" or "<": a text answer (a JSON or
// XML error, an HTML page) where a file was expected. Looks at the first 32 bytes.
bool looksLikeTextAnswer(const QByteArray& firstBytes);
// A content type of a text answer: JSON, XML or text/*.
bool isTextContentType(const QByteArray& contentType);

}  // namespace vestrel
