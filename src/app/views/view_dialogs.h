#pragma once
// How the forms of the views open the shared dialogs: through the dialogs of their
// services, or through the stand-ins a test put in those services
// (`Services::dialogStandIns`).

#include "core/services.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

namespace vestrel {

// The content of the WebDAV directory picker's dialog (300 x 350).
inline const QUrl kWebdavDirPickerContent{QStringLiteral("qrc:/qt/qml/Vestrel/qml/sources/WebdavDirPicker.qml")};

// The confirm dialog (or its stand-in): true only for Confirm.
QCoro::Task<bool> confirmInDialog(Services& services, QString title);
// The text dialog (or its stand-in): the text confirmed, "" when dismissed.
QCoro::Task<QString> inputTextInDialog(Services& services, QString title);
// The WebDAV directory picker in the animated dialog (or its stand-in): the confirmed
// path, none when the dialog was dismissed.
QCoro::Task<std::optional<QString>> pickWebdavDirectoryInDialog(Services& services);

}  // namespace vestrel
