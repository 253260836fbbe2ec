/*
 * Decides by an flock on a file whether this process is the first, and lets a later process ask
 * the first over loopback TCP to show its window. start() takes the lock before it creates the
 * server, so only the holder of the lock publishes a port number; a process that finds the lock
 * taken reads that number and sends the message. The server side runs on Qt signals:
 * acceptPending() limits the connections, and serve() reads each one until the message, the byte
 * bound, the time-out or a disconnect ends it.
 */
#include "shell/single_instance.h"

#include "core/app_globals.h"
#include "core/atomic_file.h"
#include "core/logger.h"
#include "shell/host_context.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vestrel {

namespace {

// The descriptor of the open, locked "vestrel.lock"; -1 while this process holds no lock.
int& instanceLockFile() {
    static int fd = -1;
    return fd;
}

SingleInstance*& serverInstance() {
    static SingleInstance* instance = nullptr;
    return instance;
}

QString supportFile(const QString& name) { return appSupportDir() + QLatin1Char('/') + name; }

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The port in the first line of the port file; 0 when there is none.
quint16 publishedPort(const QString& portFile) {
    QFile file(portFile);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // Only the first line within the first 32 bytes counts: "51234\n" gives 51234, while an empty
    // file, "abc" or "70000" gives 0.
    const QString firstLine = QString::fromUtf8(file.read(32)).section(QLatin1Char('\n'), 0, 0).trimmed();
    bool ok = false;
    const uint port = firstLine.toUInt(&ok, 10);
    return ok && port > 0 && port <= 65535 ? quint16(port) : 0;
}

void contactMainInstance(quint16 port) {
    QTcpSocket socket;
    // Each blocking wait below gets this limit for itself.
    const int waitMs = int(SingleInstance::contactTimeout.count());
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    bool sent = socket.waitForConnected(waitMs);
    if (sent) {
        socket.write(SingleInstance::kShowWindowMessage);
        socket.flush();
        // write() only queues the bytes, so this waits until the buffer is empty; a failed wait
        // clears `sent` and leads to the error branch.
        while (sent && socket.bytesToWrite() > 0)
            sent = socket.waitForBytesWritten(waitMs);
    }
    if (!sent) {
        logger().output(QStringLiteral("Failed to contact main instance: ") + socket.errorString());
        return;
    }
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(waitMs);
    logger().output(QStringLiteral("Successfully contacted the main instance"));
}

}  // namespace

SingleInstance::SingleInstance() : m_server(new QTcpServer(this)) {
    m_server->setMaxPendingConnections(kMaxConnections);
    connect(m_server, &QTcpServer::newConnection, this, &SingleInstance::acceptPending);
}

SingleInstance* SingleInstance::server() { return serverInstance(); }

quint16 SingleInstance::port() const { return m_server->serverPort(); }

bool SingleInstance::holdsLock() { return instanceLockFile() >= 0; }

SingleInstance::Outcome SingleInstance::start() {
    logger().output(QStringLiteral("Single instance init"));
    // An flock belongs to the open file, so opening the file again would conflict with this
    // process's own lock and look like another instance.
    if (holdsLock())
        return Outcome::firstInstance;

    QDir().mkpath(appSupportDir());
    const QString lockPath = supportFile(kLockFileName);
    const QString portPath = supportFile(kPortFileName);
    // An empty port file reads as port 0, which a later process logs as "no port yet".
    if (!QFile::exists(portPath))
        writeFileAtomically(portPath, {});

    // Opening for writing empties the file; it only exists to be locked.
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // O_CLOEXEC keeps the descriptor out of programs this process executes; an inherited copy
    // would hold the lock after this process has ended.
    if (fd < 0) {
        logger().output(QStringLiteral("Cannot open ") + lockPath + QStringLiteral(": ") + errnoText(errno) +
                        QStringLiteral("; running without the single-instance guard"));
        return Outcome::unguarded;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // close() may overwrite errno, so the value is saved first.
        const int error = errno;
        ::close(fd);
        // EWOULDBLOCK means that another holder has the lock; any other error says nothing about
        // other instances, so the program goes on unguarded.
        if (error != EWOULDBLOCK) {
            logger().output(QStringLiteral("Cannot lock ") + lockPath + QStringLiteral(": ") + errnoText(error) +
                            QStringLiteral("; running without the single-instance guard"));
            return Outcome::unguarded;
        }
        logger().output(QStringLiteral("A process already exists"));
        if (const quint16 port = publishedPort(portPath))
            contactMainInstance(port);
        else
            logger().output(QStringLiteral("The main instance has published no port yet"));
        return Outcome::anotherInstanceRuns;
    }
    // The descriptor must stay open from here on, because closing it would release the lock.
    instanceLockFile() = fd;

    delete serverInstance();  // one left from an earlier start of this process
    serverInstance() = new SingleInstance();
    QString error;
    // The lock alone decides the outcome: when listen() fails, the error is logged and this
    // process still counts as the first.
    if (!serverInstance()->listen(&error))
        logger().output(QStringLiteral("Single instance server failed to start: ") + error);
    else
        logger().output(QStringLiteral("Single instance server start"));
    return Outcome::firstInstance;
}

void SingleInstance::end() {
    int& fd = instanceLockFile();
    if (fd < 0)
        return;
    ::flock(fd, LOCK_UN);
    ::close(fd);
    // With -1 a second end() returns at once, and start() can take the lock anew.
    fd = -1;
}

bool SingleInstance::listen(QString* error) {
    // Port 0 lets the system pick a free port; port() then returns the picked one, which is
    // written as decimal text.
    if (!m_server->listen(QHostAddress(QHostAddress::LocalHost), 0)) {
        *error = m_server->errorString();
        return false;
    }
    const QString portPath = supportFile(kPortFileName);
    if (!writeFileAtomically(portPath, QByteArray::number(port()), error)) {
        *error = QStringLiteral("cannot write ") + portPath + QStringLiteral(": ") + *error;
        return false;
    }
    return true;
}

void SingleInstance::acceptPending() {
    // One signal may stand for several waiting connections, so the queue is emptied here.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        if (m_open >= kMaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

bool SingleInstance::holdsShowWindowMessage(const QByteArray& received) {
    // serve() may collect one byte more than the bound; left() keeps that byte out of the search,
    // so a message must end by byte 1024.
    return received.left(kMaxMessageBytes).contains(kShowWindowMessage);
}

void SingleInstance::serve(QTcpSocket* socket) {
    ++m_open;
    // The socket takes no more from the system than one byte beyond the bound.
    socket->setReadBufferSize(kMaxMessageBytes + 1);
    // The callbacks run after serve() has returned, so they share the buffer and the flag through
    // shared pointers.
    auto received = std::make_shared<QByteArray>();
    auto finished = std::make_shared<bool>(false);
    // Ends the connection exactly once, whichever callback comes first. The flag is set before
    // abort(), because abort() can emit disconnected and so enter finish again. deleteLater() is
    // needed since this may run inside one of the socket's own signals.
    auto finish = [this, socket, finished](bool show) {
        if (*finished)
            return;
        *finished = true;
        --m_open;
        ++m_finished;
        socket->abort();
        socket->deleteLater();
        if (show) {
            showMainWindow(true);
            emit showWindowRequested();
        }
    };
    // Reads what arrived, within the bound, and ends the connection once the message is
    // there (a peer that keeps its side open, as `echo ... | nc` does, needs no time-out)
    // or once the bound is passed without it.
    auto take = [socket, received, finish] {
        if (socket->isReadable())
            received->append(socket->read(kMaxMessageBytes + 1 - received->size()));
        if (holdsShowWindowMessage(*received))
            finish(true);
        else if (received->size() > kMaxMessageBytes)
            finish(false);
    };
    connect(socket, &QTcpSocket::readyRead, socket, take);
    // Data that arrived together with the close is read first, so a message in it still counts;
    // finish(false) then does nothing.
    connect(socket, &QTcpSocket::disconnected, socket, [take, finish] {
        take();
        finish(false);
    });
    // With the socket as context, the timer's call is dropped once the socket is deleted.
    QTimer::singleShot(readTimeout, socket, [finish] { finish(false); });
    // The peer may have sent everything, or even closed, before this connection was taken.
    if (socket->bytesAvailable() > 0)
        take();
    if (socket->state() != QAbstractSocket::ConnectedState) {
        take();
        finish(false);
    }
}

}  // namespace vestrel
