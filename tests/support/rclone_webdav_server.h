#pragma once
// A real WebDAV server for tests: `rclone serve webdav` over a local folder, listening
// on a free port of 127.0.0.1 with a user and password, optionally below a base path.
// Started and stopped by the test; its process is ended when the object goes.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <chrono>

namespace vestrel::test {

class RcloneWebDavServer {
public:
    // How long `start` waits for the server to accept connections.
    static inline std::chrono::milliseconds startTimeout{15000};

    // Serves `root`. `baseUrl` is a path prefix such as "/dav" (empty: the root).
    explicit RcloneWebDavServer(QString root, QString baseUrl = {}, QString user = QStringLiteral("vestrel"),
                                QString password = QStringLiteral("s3cret pass"));
    ~RcloneWebDavServer();
    RcloneWebDavServer(const RcloneWebDavServer&) = delete;
    RcloneWebDavServer& operator=(const RcloneWebDavServer&) = delete;

    // Starts the server and waits until it accepts connections; false (with the reason in
    // `error`) when it does not come up in time.
    bool start(QString* error = nullptr);
    void stop();
    // Freezes the server (SIGSTOP): it still accepts connections but never answers, as a
    // hung server does. `resume` or `stop` ends that.
    void pause();
    void resume();

    quint16 port() const { return m_port; }
    const QString& user() const { return m_user; }
    const QString& password() const { return m_password; }
    // "http://127.0.0.1:<port>" followed by the base path and `path`.
    QString url(const QString& path = {}) const;
    // "http://127.0.0.1:<port>", without the base path.
    QString origin() const;

private:
    bool startOnce(QString* error);

    QString m_root;
    QString m_baseUrl;
    QString m_user;
    QString m_password;
    quint16 m_port = 0;
    QTemporaryDir m_configDir;
    QProcess m_process;
    bool m_paused = false;
};

}  // namespace vestrel::test
