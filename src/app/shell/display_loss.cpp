#include "shell/display_loss.h"

#include "core/logger.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace vestrel {

namespace {

QtMessageHandler g_previous = nullptr;
bool g_installed = false;

std::function<void()>& endRunAction() {
    static std::function<void()> action;
    return action;
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (g_previous)
        g_previous(type, context, message);
    else
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    if (!isDisplayLossMessage(message))
        return;
    static bool ending = false;
    if (ending)
        return;
    ending = true;
    logger().output(QStringLiteral("The display is gone: ") + message.trimmed() + QStringLiteral("; exiting"));
    if (const std::function<void()> endRun = endRunAction())
        endRun();
    std::fflush(nullptr);
    std::_Exit(0);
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
}

}  // namespace vestrel
