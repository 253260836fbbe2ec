#pragma once
// The end of the run when the display goes away (the X server ends, the session logs out,
// the compositor dies). Qt's window-system plug-in then reports the broken connection and
// ends the process with exit() from inside the event loop, so the program's own objects
// would be destroyed under a running event loop and a running database worker. Instead,
// the program ends the run in order first (the same steps as Quit) and then leaves at
// once, with code 0.

#include <QString>

#include <functional>

namespace vestrel {

// From now on, a report of a lost display runs `endRun` once on the thread that reports it
// (the UI thread) and then ends the process with exit code 0 without running the
// destructors of static objects. Other messages go to the handler installed before.
// Installing again replaces `endRun`.
void endRunOnDisplayLoss(std::function<void()> endRun);

// Whether a message of Qt's window-system plug-ins says that the display connection broke.
bool isDisplayLossMessage(const QString& message);

}  // namespace vestrel
