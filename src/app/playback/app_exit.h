#pragma once
// The orderly end of the program, from the window's close action, the tray's Exit and the
// desktop's Quit alike.

namespace vestrel {

class PlaybackEngine;

// Ends the run: finishRun with the process-wide engine, then the event loop ends with
// code 0. Calling it again repeats steps that have nothing left to do.
void exitApp();

// Everything before the event loop ends, in this order: the window's geometry is written
// if a change of it is still waiting (the only place the exit writes it); the engine writes the position
// and the play state, waits for the queue file writer and ends the media engine; the
// database worker finishes the jobs posted so far; the single-instance lock is released.
// The lock goes last, so a new start never reads files this run is still writing.
void finishRun(PlaybackEngine& engine);

}  // namespace vestrel
