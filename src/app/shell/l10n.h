#pragma once
// The active text table for QML: `L10n.text.home` is the text of the active language,
// and every binding on it is re-evaluated when the language changes.

#include "core/app_localizations.h"

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>

class QQmlEngine;
class QJSEngine;

namespace vestrel {

// The count forms of one language, for QML: `L10n.count.songCount(3)`.
class L10nCountForms {
    Q_GADGET
    QML_ANONYMOUS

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

// The texts of one language, for QML: `L10n.text.home`, one typed property per entry of the
// table (so that a misspelt key is a lint error, not an empty text); `L10n.text[key]` reads an
// entry whose key is computed.
class L10nTexts {
    Q_GADGET
    QML_ANONYMOUS

#define VESTREL_L10N_TEXT_PROPERTY(key, en, zh) Q_PROPERTY(QString key READ key CONSTANT)
    VESTREL_L10N_TEXTS(VESTREL_L10N_TEXT_PROPERTY)
#undef VESTREL_L10N_TEXT_PROPERTY

public:
    L10nTexts() = default;
    explicit L10nTexts(const AppLocalizations* table) : m_table(table) {}

#define VESTREL_L10N_TEXT_READ(key, en, zh) \
    QString key() const { return m_table->key(); }
    VESTREL_L10N_TEXTS(VESTREL_L10N_TEXT_READ)
#undef VESTREL_L10N_TEXT_READ

private:
    const AppLocalizations* m_table = &AppLocalizations::english();
};

class L10n : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    Q_PROPERTY(vestrel::L10nTexts text READ text NOTIFY languageChanged)
    // Through a property, so that bindings on a count form follow the language too.
    Q_PROPERTY(vestrel::L10nCountForms count READ count NOTIFY languageChanged)

public:
    // The process-wide instance, which QML sees as the singleton `L10n` of module Vestrel.
    static L10n& instance();
    // What every QML engine gets: the process-wide instance (tests build several engines).
    static L10n* create(QQmlEngine*, QJSEngine*);

    const AppLocalizations& table() const { return *m_table; }
    // "en" or "zh".
    QString language() const { return m_table->localeName(); }
    L10nTexts text() const { return L10nTexts(m_table); }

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
