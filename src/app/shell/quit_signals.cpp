#include "shell/quit_signals.h"

#include "core/logger.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace vestrel {

namespace {

// The write end the handler reports on, the read end the event loop listens to.
int g_pipe[2] = {-1, -1};

std::function<void()>& quitAction() {
    static std::function<void()> action;
    return action;
}

// Runs in the signal's context: only async-signal-safe calls. The signal number is passed
// as one byte; a full socket (signals faster than the loop reads) drops the extra ones.
void onSignal(int number) {
    const int savedErrno = errno;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
    errno = savedErrno;
}

QString signalName(int number) {
    switch (number) {
        case SIGTERM:
            return QStringLiteral("SIGTERM");
        case SIGINT:
            return QStringLiteral("SIGINT");
        case SIGHUP:
            return QStringLiteral("SIGHUP");
        default:
            return QString::number(number);
    }
}

}  // namespace

void quitOnSignals(std::function<void()> quit) {
    quitAction() = std::move(quit);
    if (g_pipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_pipe) != 0) {
        logger().output(QStringLiteral("Stop signals keep their default action: no socket pair"));
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    auto* notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        char byte = 0;
        bool heard = false;
        while (::read(g_pipe[1], &byte, 1) == 1)
            heard = true;
        if (!heard)
            return;
        // Once: the quit ends the event loop, and the signals that follow are not read.
        notifier->setEnabled(false);
        logger().output(QStringLiteral("Asked to stop by ") + signalName(static_cast<unsigned char>(byte)));
        if (const std::function<void()> quit = quitAction())
            quit();
    });

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
}

}  // namespace vestrel
