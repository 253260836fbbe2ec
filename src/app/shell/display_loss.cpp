#include "shell/display_loss.h"

#include "core/logger.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <X11/Xlib.h>  // last: its macros (Bool, Status, None) would clash with later headers

namespace vestrel {

namespace {

QtMessageHandler g_previous = nullptr;
bool g_installed = false;

std::function<void()>& endRunAction() {
    static std::function<void()> action;
    return action;
}

// Ends the run once, on the UI thread, and leaves with code 0 without running the
// destructors of static objects.
[[noreturn]] void endRunAndLeave(const QString& why) {
    static bool ending = false;
    if (!ending) {
        ending = true;
        logger().output(QStringLiteral("The display is gone: ") + why + QStringLiteral("; exiting"));
        if (const std::function<void()> endRun = endRunAction())
            endRun();
    }
    std::fflush(nullptr);
    std::_Exit(0);
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (g_previous)
        g_previous(type, context, message);
    else
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    if (!isDisplayLossMessage(message))
        return;
    endRunAndLeave(message.trimmed());
}

// How long a thread that hears of the lost display itself waits for the UI thread to end
// the run before the process leaves without it.
constexpr std::chrono::seconds kUiThreadGrace{10};

// Xlib's own report of the lost display, which it ends with exit() on whichever thread
// used the connection last (the render thread draws through it): static objects would then
// be destroyed under the UI thread while it ends the run. The UI thread ends the run as
// for Qt's report; another thread waits for it, and leaves only should it never come.
int onXlibIoError(Display*) {
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        endRunAndLeave(QStringLiteral("the X server connection was lost"));
    std::this_thread::sleep_for(kUiThreadGrace);
    std::fflush(nullptr);
    std::_Exit(1);
}

}  // namespace

bool isDisplayLossMessage(const QString& message) {
    // xcb: "The X11 connection broke (error 1). Did the X11 server die?"
    // Wayland: "The Wayland connection broke. Did the Wayland compositor die?"
    return message.startsWith(QLatin1String("The X11 connection broke")) ||
           message.startsWith(QLatin1String("The Wayland connection broke"));
}

void endRunOnDisplayLoss(std::function<void()> endRun) {
    endRunAction() = std::move(endRun);
    if (g_installed)
        return;
    g_installed = true;
    g_previous = qInstallMessageHandler(handleMessage);
    XSetIOErrorHandler(onXlibIoError);
}

}  // namespace vestrel
