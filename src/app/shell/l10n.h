#pragma once
// The active text table for QML: `L10n.text.home` is the text of the active language,
// and every binding on it is re-evaluated when the language changes.

#include "core/app_localizations.h"

#include <QObject>
#include <QVariantMap>

namespace vestrel {

// The count forms of one language, for QML: `L10n.count.songCount(3)`.
class L10nCountForms {
    Q_GADGET

public:
    L10nCountForms() = default;
    explicit L10nCountForms(const AppLocalizations* table) : m_table(table) {}

#define VESTREL_L10N_INVOKABLE(name, en, enOne, zh) \
    Q_INVOKABLE QString name(qint64 count) const { return m_table->name(count); }
    VESTREL_L10N_COUNTS(VESTREL_L10N_INVOKABLE)
#undef VESTREL_L10N_INVOKABLE

private:
    const AppLocalizations* m_table = &AppLocalizations::english();
};

class L10n : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    Q_PROPERTY(QVariantMap text READ text NOTIFY languageChanged)
    // Through a property, so that bindings on a count form follow the language too.
    Q_PROPERTY(vestrel::L10nCountForms count READ count NOTIFY languageChanged)

public:
    // The process-wide instance, which QML sees as the singleton `L10n` of module Vestrel.
    static L10n& instance();
    // Makes the instance and the QML classes of App known to QML; safe to call more
    // than once. Call it before any QML of App is loaded.
    static void registerQmlType();

    const AppLocalizations& table() const { return *m_table; }
    // "en" or "zh".
    QString language() const { return m_table->localeName(); }
    QVariantMap text() const;

    // Looks at the chosen and system languages again; called on every change of the choice.
    void refresh();

    L10nCountForms count() const { return L10nCountForms(m_table); }

signals:
    void languageChanged();

private:
    L10n();
    const AppLocalizations* m_table;
};

}  // namespace vestrel
