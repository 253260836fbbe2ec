#pragma once
// The user's preferences in "setting.json". Every preference is a process-wide observable
// value that the screens read and change directly; `Setting` copies the file into them once
// at start-up and writes all of them back whenever a screen calls `save` after a change.

#include "core/value_notifier.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace vestrel {

// Preferences of the artist, album and playlist views and of the close button.
Notifier<bool>& artistsIsListViewNotifier();
Notifier<bool>& artistsIsAscendingNotifier();
Notifier<bool>& artistsUseLargePictureNotifier();
Notifier<bool>& albumsIsAscendingNotifier();
Notifier<bool>& albumsUseLargePictureNotifier();
Notifier<bool>& playlistsUseLargePictureNotifier();
Notifier<bool>& exitOnCloseNotifier();
// Never stored: the artist and album lists are shown in random order while set.
Notifier<bool>& artistsRandomizeNotifier();
Notifier<bool>& albumsRandomizeNotifier();

class Setting {
public:
    static constexpr int kKeyCount = 22;

    // "setting.json" in the application-support directory, set by load.
    QString file;

    // Called right after load has set the main-page theme, so the hover and focus colours
    // follow it. The colour manager installs it.
    std::function<void()> hoverFocusColorUpdater;

    // A file that exists but cannot be read (an I/O error) gives the defaults and is left
    // as it is, also by `save` until a load reads it.
    QCoro::Task<> load();
    // Writes all 22 keys synchronously. False (and one log line) when the file could not be
    // written, or was not because the last load could not read it (the values in memory
    // still hold for this run).
    bool save();

private:
    bool m_fileUnreadable = false;
};

// The process-wide settings, created on first use.
Setting& setting();

}  // namespace vestrel
