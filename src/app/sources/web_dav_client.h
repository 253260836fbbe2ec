#pragma once
// The client of the WebDAV source: checks that the server answers, lists directories
// with PROPFIND, walks directory trees and downloads files. Its Basic authorisation
// header is handed to the other parts that fetch WebDAV URLs themselves.
//
// Three kinds of path meet here:
// - a relative path lies below the configured path and begins with "/" ("/" is the top of
//   the share): music-folder ids, the directory picker's paths and the arguments of
//   `list`, `listStream` and `listSubDirectories`;
// - a server path is the initial path followed by a relative path; `WebDavFile::path` is
//   one (percent-decoded);
// - a song's URL is `cleanBaseUrl()` followed by the song's decoded server path.
//
// No operation throws: a failed request is logged and yields false, an empty list or an
// empty stream.

#include "settings/client_factories.h"

#include "sources/web_dav_file.h"

#include <QByteArray>
#include <QCoro/QCoroAsyncGenerator>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace vestrel {

class HttpClient;
struct HttpRequest;
struct HttpResponse;

class WebDavClient : public std::enable_shared_from_this<WebDavClient> {
public:
    // Time-outs of every request; tests shorten them before creating a client.
    static inline std::chrono::milliseconds connectTimeout{5000};
    static inline std::chrono::milliseconds receiveTimeout{10000};
    static inline std::chrono::milliseconds sendTimeout{10000};
    // Bounds of a PROPFIND answer: its size in bytes and the nesting depth of its elements.
    static inline qint64 maxListingBytes = 64LL * 1024 * 1024;
    static inline int maxXmlDepth = 64;
    // How many directory levels a recursive walk descends at most.
    static inline int maxWalkDepth = 128;

    WebDavClient(QString baseUrl, QString username, QString password);
    ~WebDavClient();
    WebDavClient(const WebDavClient&) = delete;
    WebDavClient& operator=(const WebDavClient&) = delete;

    const QString baseUrl;  // as the user typed it
    const QString username;
    const QString password;

    // The configured URL without its path (scheme, host and port): the base of every
    // request and the prefix of every WebDAV song id.
    const QString& cleanBaseUrl() const { return m_cleanBaseUrl; }
    // Whether `url` has this server's scheme, host and port: only such URLs get its login.
    bool isOwnOrigin(const QUrl& url) const;
    // The decoded path of the configured URL without a trailing "/"; empty for "/" or none.
    const QString& initialPath() const { return m_initialPath; }

    // A copy of the default headers: the single entry "authorization".
    QHash<QString, QString> headers() const;

    // True when the server answers a PROPFIND of the configured path.
    QCoro::Task<bool> ping();
    // The entries of one directory (relative path), in the server's order, the directory
    // itself left out.
    QCoro::Task<QList<WebDavFile>> list(QString path);
    // The entries of a directory and, when `recursive`, of every directory below it,
    // depth first: each directory right before its contents. Directories are emitted
    // too. Dropping the generator stops the walk. A directory that cannot be listed adds
    // nothing; when `failed` is given it is set to true then, so that a caller can tell a
    // failed walk from an empty one, and `why` gets the first failure. A server that
    // cannot be reached or refuses the sign-in ends the walk at once: every further
    // listing would wait for the same time-out.
    QCoro::AsyncGenerator<WebDavFile> listStream(QString path, bool recursive, bool* failed = nullptr,
                                                 WebDavListFailure* why = nullptr);
    // The relative paths of all directories below `path` (not `path` itself), breadth first.
    QCoro::Task<QStringList> listSubDirectories(QString path);
    // Writes the file at `remotePath` (a path below cleanBaseUrl(), or a full URL such as
    // a song's URL) to `savePath`. True when the whole file was written; on failure no
    // file is left at `savePath`.
    QCoro::Task<bool> download(QString savePath, QString remotePath);

    // The request address of a decoded server path or of a song's URL, escaped as a URL
    // needs it.
    QUrl urlOf(const QString& serverPathOrSongUrl) const;
    // The request address of a song's URL: scheme, host and port as they stand, the rest
    // a decoded path whose "#", "?", "%" and blanks are escaped. Every WebDAV request
    // address is built here; an invalid URL when `songUrl` has no "scheme://".
    static QUrl songAddress(const QString& songUrl);

    // Reads a PROPFIND (multistatus) answer for the directory at `serverPath` (ending in
    // "/"). None, with `error` filled, when the document is not well-formed XML or passes
    // the depth bound; entries that cannot be read are logged and skipped.
    static std::optional<QList<WebDavFile>> parseListing(const QByteArray& xml, const QString& serverPath,
                                                         QString* error = nullptr);
    // An HTTP date in RFC 1123, RFC 850 or asctime form, as UTC; none when it is none.
    static std::optional<QDateTime> parseHttpDate(QStringView text);
    // Percent-decodes `text`; invalid escapes or UTF-8 keep the raw text, with a log line.
    static QString safeDecodeUri(const QString& text);

    // The body of every listing request.
    static const QByteArray propfindBody;

private:
    void applyAuth();
    // Awaits a request; on failure logs it under `label` and yields none.
    // `failure`, when given, gets what went wrong.
    QCoro::Task<std::optional<HttpResponse>> safeRequest(QString label, QCoro::Task<HttpResponse> pending,
                                                         WebDavListFailure* failure = nullptr);
    QCoro::Task<std::optional<QList<WebDavFile>>> listEntries(QString relativePath,
                                                              WebDavListFailure* failure = nullptr);

    QString m_cleanBaseUrl;
    QString m_initialPath;
    QByteArray m_authorization;
    std::unique_ptr<HttpClient> httpClient;
};

// Gives the configuration its factory for WebDAV clients (and the credentials a client was
// made with), so `Config::load` can create the process-wide `webDavClient()`
// (settings/client_factories.h). Called once at start-up, before the configuration is
// loaded; the library's WebDAV slots are filled by the start-up wiring.
void registerWebDavClient();

}  // namespace vestrel
