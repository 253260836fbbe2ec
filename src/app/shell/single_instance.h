#pragma once
// One running program per user. The first instance holds an exclusive lock on
// "vestrel.lock" and serves a loopback TCP port whose number it writes to "vestrel.port"
// (both in the application-support directory); a later start finds the lock taken, sends
// the show-window message to that port and ends. A crashed instance loses its lock with
// its process, so the next start takes over.
//
// The server is careful with what reaches it: it listens on 127.0.0.1 only, reads at most
// kMaxMessageBytes per connection for at most `readTimeout`, acts on a message that holds
// the show-window text within those bytes (a trailing newline or other text around it
// does not matter) and handles at most kMaxConnections connections at once.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>

class QTcpServer;
class QTcpSocket;

namespace vestrel {

class SingleInstance : public QObject {
    Q_OBJECT

public:
    static inline const QString kLockFileName = QStringLiteral("vestrel.lock");
    static inline const QString kPortFileName = QStringLiteral("vestrel.port");
    // What a second instance sends: the first instance then shows and focuses its window.
    static inline const QByteArray kShowWindowMessage = QByteArrayLiteral("dgtbycp_inxob_espz_lygrvr");
    // The bytes of a connection searched for the message; one that sends more without it
    // is dropped unread.
    static constexpr qsizetype kMaxMessageBytes = 1024;
    // Connections handled at the same time; further ones are closed at once.
    static constexpr int kMaxConnections = 8;
    // How long a connection may stay open before it is dropped, and how long a second
    // instance tries to reach the first. Tests shorten them.
    static inline std::chrono::milliseconds readTimeout{2000};
    static inline std::chrono::milliseconds contactTimeout{2000};

    enum class Outcome {
        // This process holds the lock (and serves the port when it could open one).
        firstInstance,
        // Another instance holds the lock; it was told to show its window (or could not be
        // reached, which is logged). The caller ends the process with exit code 0.
        anotherInstanceRuns,
        // The lock file could not be opened or locked for another reason (logged): the
        // program runs without the guard.
        unguarded,
    };

    // Takes the lock or hands over to the instance that holds it. Synchronous: it runs
    // before the window is shown, and a second instance waits at most contactTimeout for
    // the first. Calling it again while holding the lock changes nothing.
    static Outcome start();
    // Releases the lock when this process holds it. The server and both files stay as they
    // are until the process ends.
    static void end();
    // Whether this process holds the lock now.
    static bool holdsLock();

    // The server of the first instance; null before start made this process the first.
    static SingleInstance* server();
    quint16 port() const;
    // Connections being read now, and those finished so far.
    int openConnections() const { return m_open; }
    int finishedConnections() const { return m_finished; }

    // Whether what a connection sent asks to show the window: the message within the first
    // kMaxMessageBytes bytes.
    static bool holdsShowWindowMessage(const QByteArray& received);

signals:
    // The message arrived; the main window was shown and focused.
    void showWindowRequested();

private:
    SingleInstance();
    bool listen(QString* error);
    void acceptPending();
    void serve(QTcpSocket* socket);

    QTcpServer* m_server = nullptr;
    int m_open = 0;
    int m_finished = 0;
};

}  // namespace vestrel
