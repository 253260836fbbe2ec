/*
 * Follows the locale notifier and points QML at the active text table; comparing table addresses
 * keeps the signal silent when the language stays the same.
 */
#include "shell/l10n.h"

#include "core/app_globals.h"
#include "shell/qml_singleton.h"

namespace vestrel {

L10n::L10n() : m_table(&getAppLocalizations()) {
    localeNotifier().listen(this, [this] { refresh(); });
}

L10n& L10n::instance() {
    static auto* l10n = new L10n();
    return *l10n;
}

L10n* L10n::create(QQmlEngine*, QJSEngine*) { return shareWithQml(instance()); }

void L10n::refresh() {
    const AppLocalizations* table = &getAppLocalizations();
    if (table == m_table)
        return;
    m_table = table;
    emit languageChanged();
}

}  // namespace vestrel
