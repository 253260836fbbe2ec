/*
 * Expands the row macros into one static array and answers texts from it by entry number and
 * language. There is one constant table object per language, and callers hold references to these
 * two. To choose a table, a locale name is cut to its language code and matched against the two
 * known codes. The lookup functions throw when nothing matches, while the resolver falls back to
 * English. The choice is not cached, so a changed language shows at the next call.
 */
#include "core/app_localizations.h"

#include "core/app_globals.h"

#include <array>

namespace vestrel {

namespace {

struct Entry {
    QString key;
    QString en;
    QString zh;
};

// Built on first use from the same row list that makes the Text enum, so an entry's number is its
// index here and the array size equals the number of rows.
const std::array<Entry, AppLocalizations::kTextCount>& entries() {
    static const std::array<Entry, AppLocalizations::kTextCount> table{{
#define VESTREL_L10N_ROW(key, en, zh) {QStringLiteral(#key), QStringLiteral(en), QStringLiteral(zh)},
        VESTREL_L10N_TEXTS(VESTREL_L10N_ROW)
#undef VESTREL_L10N_ROW
    }};
    return table;
}

// The language code of a locale name such as "zh_Hant_HK", "zh-TW" or "en_US.UTF-8".
QString languageCodeOf(const QString& locale) {
    // Stops at the first character that is not a letter: "zh-TW" stops at index 2 and gives "zh",
    // "C" gives "c", and an empty name gives an empty code, which no language matches.
    qsizetype end = 0;
    while (end < locale.size() && locale.at(end).isLetter())
        ++end;
    return locale.left(end).toLower();
}

// Compares exactly, so the code has to be in lower case already, and a three-letter code such as
// "zho" finds nothing.
std::optional<AppLocalizations::Language> supportedLanguage(const QString& code) {
    if (code == QLatin1String("en"))
        return AppLocalizations::Language::en;
    if (code == QLatin1String("zh"))
        return AppLocalizations::Language::zh;
    return std::nullopt;
}

}  // namespace

const AppLocalizations& AppLocalizations::english() {
    static const AppLocalizations table(Language::en);
    return table;
}

const AppLocalizations& AppLocalizations::chinese() {
    static const AppLocalizations table(Language::zh);
    return table;
}

const AppLocalizations& AppLocalizations::forLanguage(Language language) {
    return language == Language::zh ? chinese() : english();
}

QString AppLocalizations::localeName() const { return isChinese() ? QStringLiteral("zh") : QStringLiteral("en"); }

QString AppLocalizations::text(Text entry) const {
    // The index is not range-checked; it relies on the entry being a real enumerator of Text,
    // whose values run from 0 to kTextCount - 1.
    const Entry& row = entries()[static_cast<std::size_t>(entry)];
    return isChinese() ? row.zh : row.en;
}

// The key is the row's identifier turned into a string, so it is the same word as the accessor's
// name, and renaming a row changes what callers by name must ask for.
QString AppLocalizations::keyOf(Text entry) { return entries()[static_cast<std::size_t>(entry)].key; }

// Defines one method per count row. Only a count of exactly 1 takes the singular: songCount(1)
// gives "1 song" and songCount(0) gives "0 songs", while Chinese has one unit for every count, as
// in "1 首".
#define VESTREL_L10N_COUNT_DEF(name, en, enOne, zh)               \
    QString AppLocalizations::name(qint64 count) const {          \
        const QString unit = isChinese()  ? QStringLiteral(zh)    \
                             : count == 1 ? QStringLiteral(enOne) \
                                          : QStringLiteral(en);   \
        return QString::number(count) + unit;                     \
    }
VESTREL_L10N_COUNTS(VESTREL_L10N_COUNT_DEF)
#undef VESTREL_L10N_COUNT_DEF

UnsupportedLocaleError::UnsupportedLocaleError(const QString& locale)
    : std::runtime_error((QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"") + locale +
                          QStringLiteral("\"."))
                             .toStdString()) {}

const AppLocalizations& lookupAppLocalizations(const QString& locale) {
    if (auto language = supportedLanguage(languageCodeOf(locale)))
        return AppLocalizations::forLanguage(*language);
    throw UnsupportedLocaleError(locale);
}

const AppLocalizations& lookupAppLocalizations(const QLocale& locale) {
    // Goes through the two-letter code of the locale's language, so script and territory play no
    // part here either.
    if (auto language = supportedLanguage(QLocale::languageToCode(locale.language())))
        return AppLocalizations::forLanguage(*language);
    throw UnsupportedLocaleError(locale.name());
}

// A chosen language ends the search even when the table lacks it: "fr" gives English on a Chinese
// system. With nothing chosen, the system list fr-FR, zh-CN, en-US gives Chinese, because the
// unsupported first entry is skipped and zh-CN comes before en-US.
AppLocalizations::Language resolveAppLanguage(const QString& chosen, const QStringList& systemLanguages) {
    if (!chosen.isEmpty())
        return supportedLanguage(languageCodeOf(chosen)).value_or(AppLocalizations::Language::en);
    for (const QString& preferred : systemLanguages) {
        if (auto language = supportedLanguage(languageCodeOf(preferred)))
            return *language;
    }
    return AppLocalizations::Language::en;
}

QStringList systemUiLanguages() { return QLocale::system().uiLanguages(); }

// Reads the notifier and the system list again at each call, so a caller that keeps the returned
// reference stays with the old language after a change.
const AppLocalizations& getAppLocalizations() {
    return AppLocalizations::forLanguage(resolveAppLanguage(localeNotifier().value(), systemUiLanguages()));
}

QString getSourceTypeDisplayName(const AppLocalizations& localizations, SourceType source) {
    switch (source) {
        case SourceType::local:
            return localizations.local();
        case SourceType::webdav:
            return QStringLiteral("WebDAV");
        case SourceType::navidrome:
            return QStringLiteral("Navidrome");
        case SourceType::emby:
            return QStringLiteral("Emby");
        case SourceType::feiniu:
            return localizations.feiniuMusic();
    }
    // Reached only by a value that has no case above. Without a default label the compiler can
    // still warn about an enumerator missing from the switch.
    return localizations.local();
}

}  // namespace vestrel
