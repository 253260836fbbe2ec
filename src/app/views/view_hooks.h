#pragma once
// What the forms of the views ask of parts that start-up connects: the shared dialogs and
// the playback engine. An empty slot answers "no" (or does nothing), so the forms run, and
// are tested, without them.

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace vestrel {

struct ViewHooks {
    // The confirm dialog under `title`: true only for Confirm.
    std::function<QCoro::Task<bool>(QString title)> confirm;
    // The WebDAV directory picker in its dialog: the chosen path, none when dismissed.
    std::function<QCoro::Task<std::optional<QString>>()> pickWebdavDirectory;
    // Empties the play queue and stops playback.
    std::function<void()> clearPlayQueue;
};
ViewHooks& viewHooks();

// The confirm dialog through its slot; false without one.
QCoro::Task<bool> confirmInDialog(QString title);

}  // namespace vestrel
