#pragma once
// The end of the run when the system asks the program to stop: SIGTERM (a logout, a shutdown,
// `kill`), SIGINT (Ctrl+C in the terminal that started it) and SIGHUP (that terminal closed).
// Left to their default action these end the process at once, without the steps of Quit (the
// window's geometry, the engine's position and play state, the database's posted jobs, the
// single-instance lock). Here the signal only wakes the event loop, which then quits as the
// tray's Quit does.

#include <functional>

namespace vestrel {

// From now on, SIGTERM, SIGINT and SIGHUP run `quit` once on the UI thread (a later signal
// while it runs is ignored). Needs a running event loop; installing again replaces `quit`.
void quitOnSignals(std::function<void()> quit);

}  // namespace vestrel
