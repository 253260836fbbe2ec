#include "shell/l10n.h"

#include "core/app_globals.h"
#include "shell/qml_singleton.h"

namespace vestrel {

namespace {
QVariantMap textMap(const AppLocalizations& table) {
    QVariantMap map;
    for (int i = 0; i < AppLocalizations::kTextCount; ++i) {
        const auto entry = static_cast<AppLocalizations::Text>(i);
        map.insert(AppLocalizations::keyOf(entry), table.text(entry));
    }
    return map;
}
}  // namespace

L10n::L10n() : m_table(&getAppLocalizations()) {
    localeNotifier().listen(this, [this] { refresh(); });
}

L10n& L10n::instance() {
    static auto* l10n = new L10n();
    return *l10n;
}

L10n* L10n::create(QQmlEngine*, QJSEngine*) { return shareWithQml(instance()); }

QVariantMap L10n::text() const {
    static const QVariantMap english = textMap(AppLocalizations::english());
    static const QVariantMap chinese = textMap(AppLocalizations::chinese());
    return m_table->isChinese() ? chinese : english;
}

void L10n::refresh() {
    const AppLocalizations* table = &getAppLocalizations();
    if (table == m_table)
        return;
    m_table = table;
    emit languageChanged();
}

}  // namespace vestrel
