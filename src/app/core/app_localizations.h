#pragma once
// The text table: every bilingual text the screens show, in English and Chinese. A table
// holds no state; each entry answers its fixed text in the table's language.

#include "core/app_localizations_table.h"
#include "core/source_type.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace vestrel {

class AppLocalizations {
public:
    enum class Language { en, zh };

    // Every text entry, in table order.
    enum class Text {
#define VESTREL_L10N_ENUM(key, en, zh) key,
        VESTREL_L10N_TEXTS(VESTREL_L10N_ENUM)
#undef VESTREL_L10N_ENUM
    };
    static constexpr int kTextCount = 0
#define VESTREL_L10N_ONE(key, en, zh) +1
        VESTREL_L10N_TEXTS(VESTREL_L10N_ONE)
#undef VESTREL_L10N_ONE
        ;

    static const AppLocalizations& english();
    static const AppLocalizations& chinese();
    static const AppLocalizations& forLanguage(Language language);

    Language lang() const { return m_language; }
    bool isChinese() const { return m_language == Language::zh; }
    // "en" or "zh".
    QString localeName() const;

    QString text(Text entry) const;
    // The key of an entry as QML and callers by name use it ("home", "mostPlayed").
    static QString keyOf(Text entry);

#define VESTREL_L10N_ACCESSOR(key, en, zh) \
    QString key() const { return text(Text::key); }
    VESTREL_L10N_TEXTS(VESTREL_L10N_ACCESSOR)
#undef VESTREL_L10N_ACCESSOR

    // Count forms: the decimal count immediately followed by the unit text (English has
    // its own unit after a count of one: "1 song").
#define VESTREL_L10N_COUNT_DECL(name, en, enOne, zh) QString name(qint64 count) const;
    VESTREL_L10N_COUNTS(VESTREL_L10N_COUNT_DECL)
#undef VESTREL_L10N_COUNT_DECL

    AppLocalizations(const AppLocalizations&) = delete;
    AppLocalizations& operator=(const AppLocalizations&) = delete;

private:
    explicit AppLocalizations(Language language) : m_language(language) {}
    Language m_language;
};

// Raised by lookupAppLocalizations for a language the table does not have.
class UnsupportedLocaleError : public std::runtime_error {
public:
    explicit UnsupportedLocaleError(const QString& locale);
};

// The table for a locale, matched by its language code alone ("en", "zh"; any script or
// region of Chinese gets the Chinese version). Throws UnsupportedLocaleError otherwise.
const AppLocalizations& lookupAppLocalizations(const QString& locale);
const AppLocalizations& lookupAppLocalizations(const QLocale& locale);

// The language the screens use: the chosen language when there is one, else the first of
// the system's preferred languages that the table has, else English. A chosen language the
// table does not have resolves to English, as the screens do.
AppLocalizations::Language resolveAppLanguage(const QString& chosen, const QStringList& systemLanguages);

// The system's preferred languages, most preferred first.
QStringList systemUiLanguages();

// The table to use where no screen is at hand: the one of `localeNotifier`, else of the
// system's preferred languages, else English.
const AppLocalizations& getAppLocalizations();

// "Local", "WebDAV", "Navidrome", "Emby" or "Feiniu Music" (Chinese where the table is).
QString getSourceTypeDisplayName(const AppLocalizations& localizations, SourceType source);

}  // namespace vestrel
