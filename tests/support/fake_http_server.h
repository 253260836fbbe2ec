#pragma once
// An in-process HTTP/1.1 server on 127.0.0.1 for tests of code that talks to servers
// this machine cannot run. It records every request and answers from a script.

#include "qt_printers.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QTcpServer;
class QTcpSocket;

namespace vestrel::test {

struct RecordedRequest {
    QByteArray method;
    QByteArray target;                      // as sent: path plus raw query
    QString path;                           // decoded path
    QByteArray rawQuery;                    // the query as sent, without "?"
    QHash<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    // The decoded query pairs in order ("+" stays "+": clients send "%2B" for a plus).
    QList<QPair<QString, QString>> queryItems() const;
    // Every value of a query key, in order; the first one (empty when absent).
    QStringList queryValues(const QString& key) const;
    QString queryValue(const QString& key) const { return queryValues(key).value(0); }
    bool hasQuery(const QString& key) const { return !queryValues(key).isEmpty(); }
    // The body parsed as a JSON object (empty when it is none).
    QJsonObject jsonBody() const;
    // One cookie of the "cookie" header, empty when absent.
    QString cookie(const QString& name) const;
};

struct ScriptedResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;            // wait before answering
    bool never = false;         // never answer (the client must time out)
    bool chunked = false;       // send the body with chunked transfer encoding
    qsizetype truncateAt = -1;  // announce the whole body, send only this many bytes, close

    static ScriptedResponse json(const QByteArray& body, int status = 200);
    static ScriptedResponse text(const QByteArray& body, int status = 200,
                                 const QByteArray& contentType = "text/plain; charset=utf-8");
    static ScriptedResponse json(const QJsonObject& object, int status = 200);
    // A status without body or content type (204 No Content and the like).
    static ScriptedResponse empty(int status = 204);
};

class FakeHttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<ScriptedResponse(const RecordedRequest&)>;

    explicit FakeHttpServer(QObject* parent = nullptr);
    ~FakeHttpServer() override;

    // Listens on a free port of 127.0.0.1; false when that fails.
    bool start();
    quint16 port() const;
    // "http://127.0.0.1:<port>" followed by `path`.
    QString url(const QString& path = {}) const;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    const QList<RecordedRequest>& requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

private:
    void onReadyRead(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const ScriptedResponse& response, bool head);

    QTcpServer* m_server = nullptr;
    Handler m_handler;
    QList<RecordedRequest> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

}  // namespace vestrel::test
