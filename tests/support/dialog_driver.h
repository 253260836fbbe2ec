#pragma once
// Drives the shared dialogs in a QmlTestView as a user would: waits for the panel to be
// fully open, taps outside it, and waits until every dialog and its closing transition
// are gone. Dialog tasks run in the background through `keepResult`.

#include "qml_test_view.h"

#include <QCoro/QCoroTask>
#include <QQuickItem>

#include <optional>

namespace vestrel::test {

// Runs `task` to completion in the background and keeps its result.
template <typename T>
QCoro::Task<> keepResult(QCoro::Task<T> task, std::optional<T>* result) {
    *result = co_await task;
}

// The panel of the top dialog once its opening transition has ended; null (and a test
// failure) when none opens.
QQuickItem* waitForOpenDialogPanel(QmlTestView& view);
// A tap on the barrier, halfway between the window's corner and the panel's.
void tapOutsideDialogPanel(QmlTestView& view, const QQuickItem* panel);
// True once no dialog is open and no panel is left on the window.
bool waitUntilDialogsGone(QmlTestView& view);

}  // namespace vestrel::test
