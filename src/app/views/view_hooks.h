#pragma once
// How the forms of the views open the shared dialogs, and what they ask of the playback
// engine. The dialog slots stand in for the real dialogs in tests; left empty, the shared
// dialogs open. The playback slot is filled by the start-up wiring (so tests run without a
// player); left empty it does nothing.

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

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
    // The text dialog under `title`: the text confirmed, "" when dismissed.
    std::function<QCoro::Task<QString>(QString title)> inputText;
};
ViewHooks& viewHooks();

// The content of the WebDAV directory picker's dialog (300 x 350).
inline const QUrl kWebdavDirPickerContent{QStringLiteral("qrc:/qt/qml/Vestrel/qml/sources/WebdavDirPicker.qml")};

// The confirm dialog (or its stand-in): true only for Confirm.
QCoro::Task<bool> confirmInDialog(QString title);
// The text dialog (or its stand-in): the text confirmed, "" when dismissed.
QCoro::Task<QString> inputTextInDialog(QString title);
// The WebDAV directory picker in the animated dialog (or its stand-in): the confirmed
// path, none when the dialog was dismissed.
QCoro::Task<std::optional<QString>> pickWebdavDirectoryInDialog();

}  // namespace vestrel
