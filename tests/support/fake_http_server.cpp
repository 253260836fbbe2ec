/*
 * Serves scripted HTTP/1.1 answers over local TCP sockets. Bytes from each connection collect in a
 * buffer of their own; once a whole request is there it is cut out, recorded and passed to the
 * handler, whose answer is written at once, after a delay, or not at all. Signals and timers drive
 * all of it, so the server's thread needs a running event loop. Call start() before asking for a
 * URL, because the port is only known from then on.
 */
#include "fake_http_server.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace vestrel::test {

ScriptedResponse ScriptedResponse::json(const QByteArray& body, int status) {
    ScriptedResponse r;
    r.status = status;
    r.body = body;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")));
    return r;
}

ScriptedResponse ScriptedResponse::text(const QByteArray& body, int status, const QByteArray& contentType) {
    ScriptedResponse r;
    r.status = status;
    r.body = body;
    r.headers.append(qMakePair(QByteArray("Content-Type"), contentType));
    return r;
}

ScriptedResponse ScriptedResponse::json(const QJsonObject& object, int status) {
    return json(QJsonDocument(object).toJson(QJsonDocument::Compact), status);
}

ScriptedResponse ScriptedResponse::empty(int status) {
    ScriptedResponse r;
    r.status = status;
    return r;
}

QList<QPair<QString, QString>> RecordedRequest::queryItems() const {
    QList<QPair<QString, QString>> items;
    // Splitting an empty array yields one empty part, which would show up as a pair without a
    // name.
    if (rawQuery.isEmpty())
        return items;
    // Splits before decoding, so an encoded separator stays inside its value: "a=1&b&c=x%3Dy"
    // gives a with "1", b with an empty value and c with "x=y". Only the first "=" of a part
    // divides it.
    for (const QByteArray& part : rawQuery.split('&')) {
        const qsizetype eq = part.indexOf('=');
        const QByteArray key = eq >= 0 ? part.left(eq) : part;
        const QByteArray value = eq >= 0 ? part.mid(eq + 1) : QByteArray();
        items.append({QUrl::fromPercentEncoding(key), QUrl::fromPercentEncoding(value)});
    }
    return items;
}

QStringList RecordedRequest::queryValues(const QString& key) const {
    QStringList values;
    for (const auto& [k, v] : queryItems()) {
        if (k == key)
            values.append(v);
    }
    return values;
}

QJsonObject RecordedRequest::jsonBody() const { return QJsonDocument::fromJson(body).object(); }

QString RecordedRequest::cookie(const QString& name) const {
    for (const QByteArray& part : header("cookie").split(';')) {
        const QString item = QString::fromUtf8(part.trimmed());
        // The "=" belongs to the match, or a longer cookie name with the same beginning would be
        // taken for this one.
        if (item.startsWith(name + QLatin1Char('=')))
            return item.mid(name.size() + 1);
    }
    return {};
}

FakeHttpServer::FakeHttpServer(QObject* parent) : QObject(parent), m_server(new QTcpServer(this)) {
    m_handler = [](const RecordedRequest&) { return ScriptedResponse::text("not found", 404); };
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

FakeHttpServer::~FakeHttpServer() = default;

bool FakeHttpServer::start() { return m_server->listen(QHostAddress::LocalHost, 0); }

quint16 FakeHttpServer::port() const { return m_server->serverPort(); }

QString FakeHttpServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port()) + path;
}

void FakeHttpServer::onReadyRead(QTcpSocket* socket) {
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    // A read may bring part of a request or several at once. The loop serves each complete one and
    // leaves the rest in the buffer for the next read.
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        RecordedRequest request;
        // value() gives an empty array for a missing word, so a malformed request line leaves
        // method or target empty instead of indexing past the end.
        const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
        request.method = start.value(0);
        request.target = start.value(1);
        qsizetype contentLength = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.insert(name, value);
            if (name == "content-length")
                contentLength = value.toLongLong();
        }
        // Nothing has been removed yet, so the headers are parsed again when more of the body
        // arrives. With the blank line at 100 and a body of 20, the request is complete at 124
        // bytes.
        if (buffer.size() < headerEnd + 4 + contentLength)
            return;
        request.body = buffer.mid(headerEnd + 4, contentLength);
        buffer.remove(0, headerEnd + 4 + contentLength);
        const qsizetype q = request.target.indexOf('?');
        request.rawQuery = q >= 0 ? request.target.mid(q + 1) : QByteArray();
        // Decoded only after the query is cut off, so an encoded "?" stays part of the path.
        request.path = QUrl::fromPercentEncoding(q >= 0 ? request.target.left(q) : request.target);
        m_requests.append(request);

        const ScriptedResponse response = m_handler(request);
        if (response.never)
            continue;
        if (response.delayMs > 0) {
            const bool head = request.method == "HEAD";
            // With the socket as context, the timer does not fire once the socket is deleted.
            QTimer::singleShot(response.delayMs, socket,
                               [this, socket, response, head] { respond(socket, response, head); });
        } else {
            respond(socket, response, request.method == "HEAD");
        }
    }
}

void FakeHttpServer::respond(QTcpSocket* socket, const ScriptedResponse& response, bool head) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
    for (const auto& [name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    if (response.chunked) {
        out += "Transfer-Encoding: chunked\r\n\r\n";
        // Small pieces make the client join chunks: a body of 16 bytes goes out as 7, 7 and 2,
        // each size in hexadecimal.
        for (qsizetype i = 0; i < response.body.size(); i += 7) {
            const QByteArray chunk = response.body.mid(i, 7);
            out += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
        }
        out += "0\r\n\r\n";
        socket->write(out);
        return;
    }
    // The full size is announced even when a HEAD answer sends no body or a truncated one sends
    // less. A body of 100 with truncateAt 40 promises 100 bytes, sends 40 and closes.
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
    if (head) {
        socket->write(out);
        return;
    }
    if (response.truncateAt >= 0) {
        out += response.body.left(response.truncateAt);
        socket->write(out);
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    out += response.body;
    socket->write(out);
}

}  // namespace vestrel::test
