#include "views/view_dialogs.h"

#include "shell/dialogs.h"

namespace vestrel {

// The title is taken by value, so the coroutine owns its text and can move it on.
QCoro::Task<bool> confirmInDialog(Services& services, QString title) {
    const auto& standIn = services.dialogStandIns().confirm;
    QCoro::Task<bool> pending = standIn ? standIn(std::move(title)) : showConfirmDialog(std::move(title));
    const bool confirmed = co_await std::move(pending);
    co_return confirmed;
}

QCoro::Task<QString> inputTextInDialog(Services& services, QString title) {
    const auto& standIn = services.dialogStandIns().inputText;
    QCoro::Task<QString> pending = standIn ? standIn(std::move(title)) : getInputTextDialog(std::move(title));
    QString text = co_await std::move(pending);
    co_return text;
}

QCoro::Task<std::optional<QString>> pickWebdavDirectoryInDialog(Services& services) {
    if (const auto& standIn = services.dialogStandIns().pickWebdavDirectory) {
        QCoro::Task<std::optional<QString>> pending = standIn();
        std::optional<QString> picked = co_await std::move(pending);
        co_return picked;
    }
    const QUrl content = kWebdavDirPickerContent;
    const QVariantMap noProperties;
    const std::optional<QVariant> value = co_await services.dialogs().open(nullptr, content, noProperties);
    // An answer that cannot become a string counts as none, like a dismissal; an empty string is
    // still returned as a value.
    if (!value || !value->canConvert<QString>())
        co_return std::nullopt;
    co_return value->toString();
}

}  // namespace vestrel
