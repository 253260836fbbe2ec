#pragma once
// Short outcome messages shown in the middle of the window ("Playlist exists", "Syncing
// library, try again later"). The message overlay installs the handler when the window
// exists; before that, and in tests that do not install one, messages go nowhere.

#include <QString>

#include <functional>

namespace vestrel {

using CenterMessageHandler = std::function<void(const QString& text, int durationMs)>;

// Returns at once; callers never wait for the message.
void showCenterMessage(const QString& text, int durationMs = 2000);

// The installed handler; empty until the overlay installs one.
CenterMessageHandler& centerMessageHandler();

}  // namespace vestrel
