/*
 * Opens the confirm, text and directory dialogs through one process-wide set of slots, falling
 * back to the shared dialog where a slot is empty. Callers await the same kind of result either
 * way.
 */
#include "views/view_hooks.h"

#include "shell/dialogs.h"

namespace vestrel {

ViewHooks& viewHooks() {
    static ViewHooks hooks;
    return hooks;
}

QCoro::Task<bool> confirmInDialog(QString title) {
    const auto& standIn = viewHooks().confirm;
    // The slot is read on each call, so filling or clearing it affects the next dialog, not one
    // already open.
    QCoro::Task<bool> pending = standIn ? standIn(std::move(title)) : showConfirmDialog(std::move(title));
    const bool confirmed = co_await std::move(pending);
    co_return confirmed;
}

QCoro::Task<QString> inputTextInDialog(QString title) {
    const auto& standIn = viewHooks().inputText;
    QCoro::Task<QString> pending = standIn ? standIn(std::move(title)) : getInputTextDialog(std::move(title));
    QString text = co_await std::move(pending);
    co_return text;
}

QCoro::Task<std::optional<QString>> pickWebdavDirectoryInDialog() {
    if (const auto& standIn = viewHooks().pickWebdavDirectory) {
        QCoro::Task<std::optional<QString>> pending = standIn();
        std::optional<QString> picked = co_await std::move(pending);
        co_return picked;
    }
    const QUrl content = kWebdavDirPickerContent;
    const QVariantMap noProperties;
    const std::optional<QVariant> value = co_await showAnimationDialog(content, noProperties);
    // Both a missing answer and one that cannot become a string end as none.
    if (!value || !value->canConvert<QString>())
        co_return std::nullopt;
    co_return value->toString();
}

}  // namespace vestrel
