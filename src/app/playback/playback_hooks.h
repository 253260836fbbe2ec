#pragma once
// What the playback engine and its neighbours (the now-playing service, the keyboard
// handler, the exit) ask of the parts above them: the colour manager, the layers manager,
// the navigator, the window and the single-instance guard. They install their handlers when they start; every slot left
// empty does nothing, so the engine runs (and is tested) without them.

#include "songs/song.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace vestrel {

struct PlaybackHooks {
    // Colour manager: the current cover colour becomes the average colour of the song's
    // picture, and the colours that follow it (hover and focus, contrast pair, the vivid
    // lyrics page, the mini view) are recomputed. Null song: the grey of a missing
    // picture. Awaited while a song loads.
    std::function<QCoro::Task<>(SongPtr song)> updateSongColors;
    // Layers manager and colour manager: the current song changed (null: none); outside
    // the big-picture form the page backgrounds are recomputed, inside it the background
    // follows the song's picture while that form asks for it.
    std::function<void(SongPtr song)> currentSongChanged;
    // Navigator: after the next frame, open the now-playing page (auto-play at start-up).
    std::function<void()> openLyricsPage;

    // Window: whether it is maximised or in full screen now; enter or leave full screen
    // (the window controller, and the full-screen flag set to match).
    std::function<bool()> isWindowMaximized;
    std::function<bool()> isWindowFullScreen;
    std::function<void(bool on)> setWindowFullScreen;
    // Host: show the main window (also when hidden or minimised) and bring it to the front.
    std::function<void()> showWindow;
    // Window: write its geometry now if a change is still waiting to be written. The first
    // step of the exit, before anything is waited for.
    std::function<void()> keepWindowGeometry;
    // Single-instance guard: release this process's lock. Called once, at exit.
    std::function<void()> releaseInstanceLock;
};

PlaybackHooks& playbackHooks();

}  // namespace vestrel
