#pragma once
// An in-process HTTP/1.1 server on 127.0.0.1 for tests of code that talks to servers
// this machine cannot run. It records every request and answers from a script.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QTcpServer;
class QTcpSocket;

namespace vestrel::test {

struct RecordedRequest {
    QByteArray method;
    QByteArray target;    // as sent: path plus raw query
    QString path;         // decoded path
    QByteArray rawQuery;  // the query as sent, without "?"
    QHash<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
};

struct ScriptedResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;         // wait before answering
    bool never = false;      // never answer (the client must time out)
    bool chunked = false;    // send the body with chunked transfer encoding
    qsizetype truncateAt = -1;  // announce the whole body, send only this many bytes, close

    static ScriptedResponse json(const QByteArray& body, int status = 200);
    static ScriptedResponse text(const QByteArray& body, int status = 200,
                                 const QByteArray& contentType = "text/plain; charset=utf-8");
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
