#include "views/view_hooks.h"

namespace vestrel {

ViewHooks& viewHooks() {
    static ViewHooks hooks;
    return hooks;
}

QCoro::Task<bool> confirmInDialog(QString title) {
    const auto& confirm = viewHooks().confirm;
    if (!confirm)
        co_return false;
    QCoro::Task<bool> pending = confirm(std::move(title));
    const bool confirmed = co_await std::move(pending);
    co_return confirmed;
}

}  // namespace vestrel
