/*
 * Holds one unowned host pointer for the process, through which the main window is brought back.
 */
#include "shell/host_context.h"

#include <QQuickView>

namespace vestrel {

namespace {
HostContext*& storedContext() {
    static HostContext* context = nullptr;
    return context;
}
}  // namespace

HostContext* hostContext() { return storedContext(); }

void setHostContext(HostContext* context) { storedContext() = context; }

void showMainWindow(bool focus) {
    HostContext* context = hostContext();
    if (!context)
        return;
    if (context->application)
        context->application->applicationShouldHandleReopen();
    // Visibility is read after the reopen call, so a window already shown by it is raised too.
    if (focus && context->mainWindow && context->mainWindow->isVisible()) {
        context->mainWindow->raise();
        context->mainWindow->requestActivate();
    }
}

}  // namespace vestrel
