/*
 * Runs `rclone serve webdav` as a child process and takes it as ready once its port accepts a TCP
 * connection. `start` makes up to three tries of `startOnce`, and each try ends the previous
 * process and stores a new port in `m_port`. `origin` and `url` read that port, so addresses built
 * before a restart no longer fit. `m_paused` lets `stop` wake a frozen process before asking it to
 * end.
 */
#include "rclone_webdav_server.h"

#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <csignal>

namespace vestrel::test {

namespace {
// Port 0 lets the system choose. The probe stops listening on return, so the number is free again
// but not reserved; 0 means that listening failed.
quint16 freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}
}  // namespace

RcloneWebDavServer::RcloneWebDavServer(QString root, QString baseUrl, QString user, QString password)
    : m_root(std::move(root)), m_baseUrl(std::move(baseUrl)), m_user(std::move(user)), m_password(std::move(password)) {
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

RcloneWebDavServer::~RcloneWebDavServer() { stop(); }

QString RcloneWebDavServer::origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

QString RcloneWebDavServer::url(const QString& path) const { return origin() + m_baseUrl + path; }

bool RcloneWebDavServer::start(QString* error) {
    // The free port may be taken by someone else before rclone binds it: try again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // `error` keeps the reason of the latest failed try even if a later one succeeds, so
        // callers go by the return value.
        if (startOnce(error))
            return true;
    }
    return false;
}

bool RcloneWebDavServer::startOnce(QString* error) {
    stop();
    m_port = freePort();
    if (m_port == 0) {
        if (error)
            *error = QStringLiteral("no free port");
        return false;
    }
    // Each list item reaches rclone as one argument without a shell, so a password with a space
    // needs no quoting.
    QStringList args{QStringLiteral("serve"), QStringLiteral("webdav"), m_root, QStringLiteral("--addr"),
                     QStringLiteral("127.0.0.1:%1").arg(m_port), QStringLiteral("--user"), m_user,
                     QStringLiteral("--pass"), m_password,
                     // Changes the test makes between listings show at once.
                     QStringLiteral("--dir-cache-time"), QStringLiteral("0s"), QStringLiteral("--config"),
                     m_configDir.filePath(QStringLiteral("rclone.conf"))};
    if (!m_baseUrl.isEmpty())
        args << QStringLiteral("--baseurl") << m_baseUrl;
    m_process.start(QStringLiteral("rclone"), args);
    if (!m_process.waitForStarted(5000)) {
        if (error)
            *error = QStringLiteral("rclone did not start: ") + m_process.errorString();
        return false;
    }
    const QDeadlineTimer deadline(startTimeout);
    while (!deadline.hasExpired()) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        if (socket.waitForConnected(200))
            return true;
        // Doubles as the pause between connection tries, and ends the wait early when rclone has
        // exited, for example because its port was taken.
        if (m_process.waitForFinished(50)) {
            if (error)
                *error = QStringLiteral("rclone exited: ") + QString::fromUtf8(m_process.readAll());
            return false;
        }
    }
    if (error)
        *error = QStringLiteral("rclone did not accept connections in time: ") + QString::fromUtf8(m_process.readAll());
    stop();
    return false;
}

void RcloneWebDavServer::pause() {
    if (m_process.state() == QProcess::Running && !m_paused)
        m_paused = ::kill(static_cast<pid_t>(m_process.processId()), SIGSTOP) == 0;
}

void RcloneWebDavServer::resume() {
    if (m_paused && m_process.state() == QProcess::Running)
        ::kill(static_cast<pid_t>(m_process.processId()), SIGCONT);
    m_paused = false;
}

void RcloneWebDavServer::stop() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    resume();  // a frozen process would not act on the request to end
    m_process.terminate();
    // SIGKILL follows only if the process outlives the polite request by five seconds.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

}  // namespace vestrel::test
