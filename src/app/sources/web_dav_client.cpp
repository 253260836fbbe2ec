/*
 * Talks to a WebDAV server: it asks for directory listings with PROPFIND, turns the XML answers
 * into `WebDavFile` entries and fetches files with GET. The constructor splits the configured URL
 * into a clean base and a decoded initial path, and later request addresses are put together from
 * these two in `urlOf`. A listing goes through `listEntries`, which sends the request, lets
 * `safeRequest` turn errors into a log line and an empty optional, and hands the bytes to
 * `ListingReader`. The tree walks call `listEntries` again for directories found below the current
 * one, cutting the initial path off first because `listEntries` puts it back on.
 */
#include "sources/web_dav_client.h"

#include "core/logger.h"
#include "settings/client_factories.h"
#include "sources/http_client.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <cctype>
#include <exception>

// GCC 12 destroys temporaries of a co_await expression twice: in the coroutines below,
// arguments of awaited calls are named values, never temporaries with destructors.

namespace vestrel {

// Asks for all properties; of the answer the reader uses the href, the `collection` mark and
// `getlastmodified`.
const QByteArray WebDavClient::propfindBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<d:propfind xmlns:d=\"DAV:\">\n"
    "  <d:allprop />\n"
    "</d:propfind>\n";

namespace {

// Ends in an open bracket: users append the label and then "] ", as `safeRequest` does.
const QString kLogPrefix = QStringLiteral("[WebDavClient] [");

// Directory paths are compared only in this form. Without the closing "/", "/Music2" would count
// as lying below "/Music"; "/Music2/" does not start with "/Music/". An empty path becomes "/".
QString withSlash(QString path) {
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// `child` (a directory path ending in "/") lies strictly below `parent` (ending in "/").
bool isBelow(const QString& child, const QString& parent) {
    // The size test makes the relation strict: a directory is not below itself, so a listing that
    // names its own directory cannot start a loop.
    return child.size() > parent.size() && child.startsWith(parent);
}

// "d:href" gives "href"; a name without a colon comes back whole.
QStringView localName(QStringView qualifiedName) {
    const qsizetype colon = qualifiedName.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? qualifiedName : qualifiedName.mid(colon + 1);
}

// The decoded server path of an href: its path when it is a full URL, else the href
// percent-decoded.
QString hrefPath(const QString& href) {
    // Servers may send either form. The scheme and host of a full URL are dropped, so both forms
    // end as the same kind of decoded path and can be compared with `serverPath`.
    if (href.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        href.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return QUrl(href, QUrl::TolerantMode).path(QUrl::FullyDecoded);
    return WebDavClient::safeDecodeUri(href);
}

// Reads one PROPFIND answer. Element names are compared by local name, so any prefix
// (d:, D:, none) is accepted, declared or not.
class ListingReader {
public:
    // `serverPath` is kept by reference, so the caller's string must outlive the reader.
    ListingReader(const QByteArray& xml, const QString& serverPath) : m_xml(xml), m_serverPath(serverPath) {
        // With namespace processing on, an undeclared prefix would be an XML error and the whole
        // listing would be lost.
        m_xml.setNamespaceProcessing(false);
    }

    // A single pass over the tokens. `m_depth` counts the open elements, and the other depth
    // fields remember at which level a response, href or date was opened, so that its end tag can
    // be recognised.
    std::optional<QList<WebDavFile>> read(QString* error) {
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
                case QXmlStreamReader::StartElement:
                    // The count goes up before the test, so the root is level 1 and, with a bound
                    // of 64, the 65th nested element ends the reading.
                    if (++m_depth > WebDavClient::maxXmlDepth) {
                        if (error)
                            *error = QStringLiteral("XML nested deeper than %1 levels").arg(WebDavClient::maxXmlDepth);
                        return std::nullopt;
                    }
                    startElement(localName(m_xml.qualifiedName()));
                    break;
                case QXmlStreamReader::Characters:
                    // Text is appended, not assigned, because one element's text can arrive in
                    // several tokens, for instance around a CDATA section or a comment.
                    if (m_hrefDepth > 0)
                        m_href += m_xml.text();
                    if (m_modifiedDepth > 0)
                        m_modified += m_xml.text();
                    break;
                case QXmlStreamReader::EndElement:
                    // Must run before the depth goes down: it compares `m_depth` with the levels
                    // stored when the elements were opened.
                    endElement();
                    --m_depth;
                    break;
                default:
                    break;
            }
        }
        // `atEnd` is also true after an error, so a cut-off or empty document arrives here.
        // Entries read up to then are dropped, since a partial listing would look like a complete
        // one.
        if (m_xml.hasError()) {
            if (error)
                *error = QStringLiteral("XML error at line %1: %2").arg(m_xml.lineNumber()).arg(m_xml.errorString());
            return std::nullopt;
        }
        return m_entries;
    }

private:
    // Outside a response only the start of one matters. Its start resets what the previous
    // response left behind, so no date or directory mark leaks into the next entry.
    void startElement(QStringView name) {
        if (m_responseDepth < 0) {
            if (name == QLatin1String("response")) {
                m_responseDepth = m_depth;
                m_hasHref = m_hasModified = m_isDir = false;
                m_href.clear();
                m_modified.clear();
            }
            return;
        }
        // Only a direct child of the response names the entry: with the response at level 2 the
        // href must be at level 3. Properties can hold hrefs of their own deeper down, and those
        // must not replace it.
        if (name == QLatin1String("href") && m_depth == m_responseDepth + 1 && !m_hasHref) {
            m_hasHref = true;
            m_hrefDepth = m_depth;
        } else if (name == QLatin1String("collection")) {
            // Accepted at any level inside the response, as the mark sits within the resource type
            // property.
            m_isDir = true;
        } else if (name == QLatin1String("getlastmodified") && !m_hasModified) {
            // The first date wins, even if it turns out to be unreadable; later ones in the same
            // response are ignored.
            m_hasModified = true;
            m_modifiedDepth = m_depth;
        }
    }

    void endElement() {
        // The unset value -1 never matches here, because `m_depth` is at least 1 while an element
        // is being closed.
        if (m_depth == m_hrefDepth)
            m_hrefDepth = -1;
        if (m_depth == m_modifiedDepth)
            m_modifiedDepth = -1;
        if (m_depth == m_responseDepth) {
            // Back to "outside a response", so that the next response element is noticed.
            m_responseDepth = -1;
            finishEntry();
        }
    }

    // Turns the collected texts into an entry. A response without an href is skipped, and the rest
    // of the listing goes on.
    void finishEntry() {
        if (!m_hasHref) {
            logger().output(QStringLiteral("[WebDav] Parse item error: response element without href"));
            return;
        }
        WebDavFile file;
        // Indented XML can put line breaks and blanks around the href text.
        file.path = hrefPath(m_href.trimmed());
        // The directory itself, also when its href lacks the trailing "/".
        if (file.path == m_serverPath || file.path + QLatin1Char('/') == m_serverPath)
            return;
        file.isDir = m_isDir;
        // A missing or unreadable date does not cost the entry: it is added with `modified` left
        // as it was constructed.
        if (m_hasModified) {
            const QString text = m_modified.trimmed();
            if (const auto time = WebDavClient::parseHttpDate(text))
                file.modified = time->toLocalTime();
            else
                logger().output(QStringLiteral("[WebDav] Parse modified time error: not an HTTP date: \"") +
                                text.left(64) + QLatin1Char('"'));
        }
        m_entries.append(std::move(file));
    }

    QXmlStreamReader m_xml;
    const QString& m_serverPath;
    QList<WebDavFile> m_entries;
    int m_depth = 0;
    // This and the two depths below hold the level of the element being read, or -1 when there is
    // none.
    int m_responseDepth = -1;
    int m_hrefDepth = -1;
    int m_modifiedDepth = -1;
    bool m_hasHref = false;
    bool m_hasModified = false;
    bool m_isDir = false;
    QString m_href;
    QString m_modified;
};

// "Oct" has index 9 and gives 10. An unknown name has index -1 and gives 0, which `QDate` rejects
// as a month.
int monthNumber(QStringView name) {
    static const QStringList months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return static_cast<int>(months.indexOf(name)) + 1;
}

}  // namespace

// The body works on the members, since the parameters have been moved from. A typed path of
// "/My%20Music/" ends as the initial path "/My Music".
WebDavClient::WebDavClient(QString baseUrl_, QString username_, QString password_)
    : baseUrl(std::move(baseUrl_)), username(std::move(username_)), password(std::move(password_)) {
    // The clean base is the typed text up to the path; everything after it is the path,
    // so "?" and "#" typed in a folder name stay part of it, and escapes, spaces and
    // non-Latin letters all decode alike.
    const QString typed = baseUrl.trimmed();
    // Needs at least one character before "://". Otherwise the whole typed text becomes the base
    // and the initial path stays empty.
    const qsizetype schemeEnd = typed.indexOf(QLatin1String("://"));
    QString rawPath;
    if (schemeEnd > 0) {
        // Stands when no "/", "?" or "#" follows the host: the base is then the whole text and the
        // path is empty.
        qsizetype pathStart = typed.size();
        for (qsizetype i = schemeEnd + 3; i < typed.size(); ++i) {
            const QChar c = typed[i];
            if (c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#')) {
                pathStart = i;
                break;
            }
        }
        m_cleanBaseUrl = typed.left(pathStart);
        rawPath = typed.mid(pathStart);
        // User info never becomes part of song ids (nor of the log lines that show them).
        const qsizetype at = m_cleanBaseUrl.lastIndexOf(QLatin1Char('@'));
        if (at > schemeEnd)
            m_cleanBaseUrl = m_cleanBaseUrl.left(schemeEnd + 3) + m_cleanBaseUrl.mid(at + 1);
    } else {
        m_cleanBaseUrl = typed;
    }
    // Text that starts with "?" or "#" right after the host is no path and leaves the initial path
    // empty.
    if (rawPath.startsWith(QLatin1Char('/'))) {
        QUrl pathOnly;
        pathOnly.setPath(rawPath, QUrl::TolerantMode);
        m_initialPath = pathOnly.path(QUrl::FullyDecoded);
    }
    // Relative paths begin with "/", so "/Music" + "/Rock" joins with a single slash. A path of
    // just "/" becomes empty.
    if (m_initialPath.endsWith(QLatin1Char('/')))
        m_initialPath.chop(1);

    httpClient = std::make_unique<HttpClient>(m_cleanBaseUrl);
    // The order is connect, send, receive. The static values are read here, so changing them later
    // does not affect an existing client.
    httpClient->setTimeouts(HttpTimeouts{connectTimeout, sendTimeout, receiveTimeout});
    applyAuth();
}

WebDavClient::~WebDavClient() = default;

// Basic authorisation is the Base64 form of "username:password" in UTF-8. The value is kept as
// well as set on `httpClient`, because `headers` hands the same one out. `httpClient` must exist
// before this is called.
void WebDavClient::applyAuth() {
    m_authorization = "Basic " + (username + QLatin1Char(':') + password).toUtf8().toBase64();
    httpClient->setDefaultHeader("authorization", m_authorization);
}

// Base64 text is plain ASCII, so the Latin-1 conversion loses nothing.
QHash<QString, QString> WebDavClient::headers() const {
    return {{QStringLiteral("authorization"), QString::fromLatin1(m_authorization)}};
}

// Text containing "://" is taken as a full URL; anything else is put behind the clean base. Both
// go through `songAddress`, so they are escaped alike.
QUrl WebDavClient::urlOf(const QString& serverPathOrSongUrl) const {
    if (serverPathOrSongUrl.contains(QLatin1String("://")))
        return songAddress(serverPathOrSongUrl);
    return songAddress(m_cleanBaseUrl + serverPathOrSongUrl);
}

QUrl WebDavClient::songAddress(const QString& songUrl) {
    const qsizetype schemeEnd = songUrl.indexOf(QLatin1String("://"));
    if (schemeEnd <= 0)
        return QUrl();
    // Song URLs are the clean base URL (no path, query or fragment) followed by a decoded
    // server path: the path starts at the first "/" after the host.
    qsizetype pathStart = songUrl.indexOf(QLatin1Char('/'), schemeEnd + 3);
    if (pathStart < 0)
        pathStart = songUrl.size();
    // Host and path are set separately: parsed as one text, a "#" in a file name would start a
    // fragment and cut the path short. In decoded mode a "%" is a plain character, so "/100%.mp3"
    // is sent as "/100%25.mp3".
    QUrl url(songUrl.left(pathStart), QUrl::TolerantMode);
    url.setPath(songUrl.mid(pathStart), QUrl::DecodedMode);
    return url;
}

// Shared end of the requests: callers pass the named task and test the optional. `failure` is
// written only on an error, so after a success it still holds what the caller put there.
QCoro::Task<std::optional<HttpResponse>> WebDavClient::safeRequest(QString label, QCoro::Task<HttpResponse> pending,
                                                                   WebDavListFailure* failure) {
    HttpResponse response = co_await std::move(pending);
    if (!response.error)
        co_return response;
    const HttpError& error = *response.error;
    if (failure) {
        using Kind = WebDavListFailure::Kind;
        // Being unreachable is tested before the status codes, since such a failure has no
        // meaningful status. 410 counts as not found just like 404; a 500, for example, ends as
        // `other`.
        failure->status = error.status;
        failure->message = error.kindName() + QStringLiteral(", ") + error.message;
        if (error.isUnreachable())
            failure->kind = Kind::unreachable;
        else if (error.status == 401)
            failure->kind = Kind::signInRefused;
        else if (error.status == 404 || error.status == 410)
            failure->kind = Kind::notFound;
        else if (error.status == 403)
            failure->kind = Kind::forbidden;
        else
            failure->kind = Kind::other;
    }
    logger().output(kLogPrefix + label + QStringLiteral("] HttpError: ") + error.kindName() + QStringLiteral(", ") +
                    error.message + QStringLiteral(" (") + error.statusText() + QLatin1Char(')'));
    // The server's own error text is logged only when an answer came and its text is not empty.
    if (const QString body = error.hasResponse() ? error.bodyText() : QString(); !body.isEmpty())
        logger().output(body);
    co_return std::nullopt;
}

// Depth 0 asks about the configured path alone, so the check stays cheap on a large share. The
// body of the answer is not parsed; the status decides.
QCoro::Task<bool> WebDavClient::ping() {
    // Holds the client while the request runs, in case its owner drops it meanwhile. For a client
    // not owned by a `shared_ptr` this is null and the caller must keep it alive.
    const auto self = weak_from_this().lock();
    HttpRequest request;
    request.method = "PROPFIND";
    request.path = urlOf(m_initialPath).toString(QUrl::FullyEncoded);
    request.headers = {{"Depth", "0"}};
    request.responseType = HttpResponseType::bytes;
    request.maxBytes = maxListingBytes;
    const QString label = QStringLiteral("ping ") + m_initialPath;
    QCoro::Task<HttpResponse> pending = httpClient->send(std::move(request));
    const auto response = co_await safeRequest(label, std::move(pending));
    co_return response && response->status >= 200 && response->status <= 399;
}

// Gives none for a failure and an empty list for an empty directory, a difference the walks depend
// on. With the initial path "/Music", "/Rock" is requested as "/Music/Rock/".
QCoro::Task<std::optional<QList<WebDavFile>>> WebDavClient::listEntries(QString relativePath,
                                                                        WebDavListFailure* failure) {
    const auto self = weak_from_this().lock();
    const QString serverPath = withSlash(m_initialPath + relativePath);
    const QString label = QStringLiteral("list ") + serverPath;
    HttpRequest request;
    request.method = "PROPFIND";
    request.path = urlOf(serverPath).toString(QUrl::FullyEncoded);
    // Depth 1 means the directory and its direct children; the walks go deeper by one request per
    // directory.
    request.headers = {{"Depth", "1"}, {"Content-Type", "text/xml; charset=utf-8"}};
    request.body = propfindBody;
    request.responseType = HttpResponseType::bytes;
    request.maxBytes = maxListingBytes;
    QCoro::Task<HttpResponse> pending = httpClient->send(std::move(request));
    const auto response = co_await safeRequest(label, std::move(pending), failure);
    if (!response)
        co_return std::nullopt;
    QString error;
    auto entries = parseListing(response->bytes, serverPath, &error);
    // The request succeeded but its body was no usable listing, so `safeRequest` has reported
    // nothing and `failure` is filled here, with the successful status.
    if (!entries) {
        logger().output(kLogPrefix + label + QStringLiteral("] Unknown error: ") + error);
        if (failure)
            *failure = {WebDavListFailure::Kind::other, response->status, error};
    }
    co_return entries;
}

// Folds a failure into an empty list. No member is touched after the await, so the hold that
// `listEntries` takes on the client is enough.
QCoro::Task<QList<WebDavFile>> WebDavClient::list(QString path) {
    std::optional<QList<WebDavFile>> entries = co_await listEntries(std::move(path));
    co_return entries ? std::move(*entries) : QList<WebDavFile>();
}

// `failed` and `why` are written while the caller iterates, so both must live as long as the
// generator. `failed` is only ever set to true; the caller initialises it.
QCoro::AsyncGenerator<WebDavFile> WebDavClient::listStream(QString path, bool recursive, bool* failed,
                                                           WebDavListFailure* why) {
    const auto self = weak_from_this().lock();
    // An explicit stack of directories being walked; a directory is listed at most once
    // and only when it lies below the one that named it, so every walk ends.
    struct Frame {
        QList<WebDavFile> entries;
        // Index of the entry to hand out next; it lets the walk resume among the siblings once a
        // subdirectory is done.
        qsizetype next = 0;
        QString serverDir;
    };
    const QString top = withSlash(m_initialPath + path);
    QSet<QString> visited{top};
    bool anyFailed = false;
    // Notes a failed listing; true when the walk must end.
    const auto noteFailure = [&](const WebDavListFailure& failure) {
        // Only the first failure reaches `why`; later ones would hide the cause.
        if (!anyFailed && why)
            *why = failure;
        anyFailed = true;
        if (failed)
            *failed = true;
        return failure.endsSync();
    };
    WebDavListFailure failure;
    auto first = co_await listEntries(path, &failure);
    if (!first) {
        noteFailure(failure);
        co_return;
    }
    QList<Frame> stack{Frame{std::move(*first), 0, top}};
    while (!stack.isEmpty()) {
        Frame& frame = stack.last();
        // This directory is finished: drop it and go on with the one that named it.
        if (frame.next >= frame.entries.size()) {
            stack.removeLast();
            continue;
        }
        // The index moves on before the entry is handed out, so coming back to this frame never
        // emits the entry twice.
        WebDavFile entry = frame.entries[frame.next++];
        const QString parentDir = frame.serverDir;
        // The directory is emitted before it is listed. A caller that stops here causes no further
        // request.
        co_yield entry;
        if (!recursive || !entry.isDir)
            continue;
        const QString childDir = withSlash(entry.path);
        // Such a directory has been emitted but is not entered, for example when the listing of
        // "/Music/A/" names "/Music/".
        if (!isBelow(childDir, parentDir) || visited.contains(childDir))
            continue;
        // The stack holds one frame per open level, the top included, so its size is the current
        // depth.
        if (stack.size() >= maxWalkDepth) {
            logger().output(QStringLiteral("[WebDavClient] Not descending deeper than %1 levels: ").arg(maxWalkDepth) +
                            childDir);
            continue;
        }
        // Marked before the request, so a directory that fails is not tried again when another
        // entry names it.
        visited.insert(childDir);
        // With the initial path "/Music", "/Music/Rock/" becomes "/Rock/". The cut is right
        // because `isBelow` has shown that the path starts with the initial path.
        const QString childPath = entry.path.mid(m_initialPath.size());
        WebDavListFailure childFailure;
        auto children = co_await listEntries(childPath, &childFailure);
        if (!children) {
            if (noteFailure(childFailure)) {
                logger().output(QStringLiteral("[WebDavClient] Walk ended: the server cannot be used"));
                co_return;
            }
            continue;
        }
        // The new frame is on top, so its entries come before the remaining siblings. `frame` must
        // not be used after this, as appending may move the stack's storage.
        stack.append(Frame{std::move(*children), 0, childDir});
    }
}

// A queue served from the front gives the breadth-first order. A directory that cannot be listed
// stays in the result, since its parent named it, but adds nothing below it.
QCoro::Task<QStringList> WebDavClient::listSubDirectories(QString path) {
    const auto self = weak_from_this().lock();
    QStringList result;
    try {
        struct Pending {
            QString relativePath;
            int depth;
        };
        QList<Pending> queue{{path, 0}};
        QSet<QString> visited{withSlash(m_initialPath + path)};
        while (!queue.isEmpty()) {
            const Pending current = queue.takeFirst();
            const QString dir = withSlash(m_initialPath + current.relativePath);
            const auto entries = co_await listEntries(current.relativePath);
            if (!entries)
                continue;
            for (const WebDavFile& entry : *entries) {
                const QString childDir = withSlash(entry.path);
                // The start has depth 0, so directories down to depth `maxWalkDepth` are reported
                // and deeper ones are left out.
                if (!entry.isDir || !isBelow(childDir, dir) || visited.contains(childDir) ||
                    current.depth + 1 > maxWalkDepth)
                    continue;
                visited.insert(childDir);
                const QString relative = entry.path.mid(m_initialPath.size());
                // Keeps the ending the server sent: a path may or may not close with "/".
                result.append(relative);
                queue.append({relative, current.depth + 1});
            }
        }
    } catch (const std::exception& e) {
        // An exception discards the paths gathered so far; the caller gets an empty list, not a
        // partial one.
        logger().output(QStringLiteral("[WebDav] List sub directories error: ") + QString::fromLocal8Bit(e.what()));
        co_return QStringList{};
    }
    co_return result;
}

// A missing port counts as the scheme's default, so an https URL without a port equals one with
// 443. `QUrl` has already put scheme and host in lower case.
bool WebDavClient::isOwnOrigin(const QUrl& url) const {
    const QUrl base(m_cleanBaseUrl, QUrl::TolerantMode);
    const auto portOf = [](const QUrl& u) { return u.port(u.scheme() == QLatin1String("https") ? 443 : 80); };
    return url.scheme() == base.scheme() && url.host() == base.host() && portOf(url) == portOf(base);
}

QCoro::Task<bool> WebDavClient::download(QString savePath, QString remotePath) {
    const auto self = weak_from_this().lock();
    const QUrl url = urlOf(remotePath);
    // Only decides how the log line shows the address; whether the login is sent depends on
    // `isOwnOrigin` below.
    const bool isOwn = remotePath.startsWith(m_cleanBaseUrl) || !remotePath.contains(QLatin1String("://"));
    const QString label = QStringLiteral("download ") + (isOwn ? remotePath : HttpClient::loggable(url));
    HttpRequest request;
    request.method = "GET";
    request.path = url.toString(QUrl::FullyEncoded);
    // The authorisation belongs to this server: a URL of another origin goes without it.
    if (!isOwnOrigin(url))
        request.header("authorization", QByteArray());
    QCoro::Task<HttpResponse> pending = httpClient->download(std::move(request), savePath);
    const auto response = co_await safeRequest(label, std::move(pending));
    // `safeRequest` yields a response only when there was no error, so having one means success.
    co_return response.has_value();
}

// The reader lives only within this expression, so the references it keeps stay valid. `error` is
// left untouched on success.
std::optional<QList<WebDavFile>> WebDavClient::parseListing(const QByteArray& xml, const QString& serverPath,
                                                            QString* error) {
    return ListingReader(xml, serverPath).read(error);
}

// The patterns are anchored, case-sensitive and use fixed English names, so the result does not
// depend on the user's locale. The weekday must be present but is not compared with the date.
std::optional<QDateTime> WebDavClient::parseHttpDate(QStringView text) {
    static const QString day = QStringLiteral("(Mon|Tue|Wed|Thu|Fri|Sat|Sun)");
    static const QString month = QStringLiteral("(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)");
    static const QString time = QStringLiteral("(\\d\\d):(\\d\\d):(\\d\\d)");
    // "Wed, 21 Oct 2015 07:28:00 GMT"
    static const QRegularExpression rfc1123(QStringLiteral("^") + day + QStringLiteral(", (\\d\\d?) ") + month +
                                            QStringLiteral(" (\\d{4}) ") + time + QStringLiteral(" GMT$"));
    // "Wednesday, 21-Oct-15 07:28:00 GMT"
    static const QRegularExpression rfc850(
        QStringLiteral("^(Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday), (\\d\\d)-") + month +
        QStringLiteral("-(\\d\\d) ") + time + QStringLiteral(" GMT$"));
    // "Wed Oct 21 07:28:00 2015", a one-digit day padded with a space
    static const QRegularExpression asctime(QStringLiteral("^") + day + QStringLiteral(" ") + month +
                                            QStringLiteral(" ( \\d|\\d\\d) ") + time + QStringLiteral(" (\\d{4})$"));

    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // The weekday, month and time pieces bring their own groups, and group 1 is the weekday in all
    // three forms. The rest depends on the order of the form: the year is group 4 here and in RFC
    // 850 but group 7 in asctime.
    if (const auto m = rfc1123.match(text); m.hasMatch()) {
        d = m.captured(2).toInt();
        mo = monthNumber(m.capturedView(3));
        y = m.captured(4).toInt();
        h = m.captured(5).toInt();
        mi = m.captured(6).toInt();
        s = m.captured(7).toInt();
    } else if (const auto m = rfc850.match(text); m.hasMatch()) {
        d = m.captured(2).toInt();
        mo = monthNumber(m.capturedView(3));
        // Two-digit years: 70-99 are 1970-1999, 00-69 are 2000-2069.
        y = m.captured(4).toInt();
        // "94" gives 1994 and "15" gives 2015.
        y += y >= 70 ? 1900 : 2000;
        h = m.captured(5).toInt();
        mi = m.captured(6).toInt();
        s = m.captured(7).toInt();
    } else if (const auto m = asctime.match(text); m.hasMatch()) {
        mo = monthNumber(m.capturedView(2));
        // The padding blank is part of the group: " 6" must become "6".
        d = m.captured(3).trimmed().toInt();
        h = m.captured(4).toInt();
        mi = m.captured(5).toInt();
        s = m.captured(6).toInt();
        y = m.captured(7).toInt();
    } else {
        return std::nullopt;
    }
    // The patterns check only the number of digits, so a 31 Feb or an hour of 25 is caught here.
    const QDate date(y, mo, d);
    const QTime clock(h, mi, s);
    if (!date.isValid() || !clock.isValid())
        return std::nullopt;
    return QDateTime(date, clock, Qt::UTC);
}

// All or nothing: one bad escape returns the whole text undecoded, never a half-decoded path. A
// "+" stays a "+", as this is a path and not form data.
QString WebDavClient::safeDecodeUri(const QString& text) {
    if (!text.contains(QLatin1Char('%')))
        return text;
    // Decoding works on bytes because one letter may take several escapes: "%C3%BC" is a single
    // "ü". Letters that were not escaped pass through as their UTF-8 bytes.
    const QByteArray utf8 = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '%') {
            bytes.append(utf8[i]);
            continue;
        }
        // Both digits must be there, so "100%" and "%4" are invalid. The casts are needed because
        // `isxdigit` is undefined for negative `char` values.
        if (i + 2 >= utf8.size() || !isxdigit(static_cast<unsigned char>(utf8[i + 1])) ||
            !isxdigit(static_cast<unsigned char>(utf8[i + 2]))) {
            logger().output(QStringLiteral("[WebDav] Decode uri error: invalid escape at position %1").arg(i));
            return text;
        }
        bytes.append(QByteArray::fromHex(utf8.mid(i + 1, 2)));
        // Together with the loop's own step this passes the three characters of the escape.
        i += 2;
    }
    // Stateless makes a sequence cut off at the end, such as a lone "%C3", an error instead of a
    // state waiting for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The type must be spelled out: `decode` returns a proxy that converts only when turned into a
    // `QString`, and `hasError` says nothing useful before that.
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError()) {
        logger().output(QStringLiteral("[WebDav] Decode uri error: the escapes are not UTF-8"));
        return text;
    }
    return decoded;
}

// The factory uses `make_shared` so that `weak_from_this` works and running operations can hold
// their client. The second slot returns the values as they were typed, so they can be passed to
// the factory again unchanged.
void registerWebDavClient() {
    ClientFactories& factories = clientFactories();
    factories.createWebDavClient = [](const ServerCredentials& c) {
        return std::make_shared<WebDavClient>(c.baseUrl, c.username, c.password);
    };
    factories.webDavCredentials = [](const WebDavClient& client) {
        return ServerCredentials{client.baseUrl, client.username, client.password};
    };
}

}  // namespace vestrel
