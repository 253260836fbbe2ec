// The text table: both versions, count forms, the lookup by locale, the choice of the
// active table and its QML face.

#include "core/app_globals.h"
#include "core/app_localizations.h"
#include "shell/l10n.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

#include <memory>

using namespace vestrel;
using Language = AppLocalizations::Language;

namespace {

// Checks the two-language text table along four routes: direct accessors, lookup by locale name,
// choice of the active table, and the QML face. The references en and zh name the two shared
// tables, and tests that ask which table is active compare addresses with them. The chosen
// language is process-wide state behind localeNotifier(), so tests that write it hold a
// ChosenLanguage guard that clears it again. The system language cannot be swapped inside a
// running process, so one test starts this program again under another environment and reads what
// it prints.
const AppLocalizations& en = AppLocalizations::english();
const AppLocalizations& zh = AppLocalizations::chinese();

// Restores "follow the system" after a test that chose a language.
struct ChosenLanguage {
    // The guard clears the choice on destruction and does not bring back an earlier value, so
    // nested guards would leave no choice after the inner one ends.
    explicit ChosenLanguage(const QString& code) { localeNotifier().setValue(code); }
    ~ChosenLanguage() { localeNotifier().setValue(QString()); }
};

// Asks the resolver with no choice made, so the answer depends on the machine's own language list.
// Tests use it where the expected result differs from one machine to the next.
bool systemPrefersChinese() { return resolveAppLanguage(QString(), systemUiLanguages()) == Language::zh; }

}  // namespace

// Walks the enum by number, which needs its values to run without gaps from 0 to kTextCount - 1.
// The key goes into the trace, so a failure names the entry and not just its index.
TEST(AppLocalizations, EveryEntryHasBothVersionsAndTheyDiffer) {
    QStringList keys;
    for (int i = 0; i < AppLocalizations::kTextCount; ++i) {
        const auto entry = static_cast<AppLocalizations::Text>(i);
        const QString key = AppLocalizations::keyOf(entry);
        SCOPED_TRACE(key.toStdString());
        EXPECT_FALSE(en.text(entry).isEmpty());
        EXPECT_FALSE(zh.text(entry).isEmpty());
        // An entry worded the same in both languages fails here, so a name that is not translated
        // cannot be added to the table without changing this rule.
        EXPECT_NE(en.text(entry), zh.text(entry));
        EXPECT_FALSE(keys.contains(key));
        keys.append(key);
    }
    // The loop appends one key per entry even when a duplicate was reported, so this compares
    // kTextCount with a fixed number. Adding or removing a text means changing the 200 as well.
    EXPECT_EQ(keys.size(), 200);
}

// Compares wording character by character, punctuation included: "随机(永久)" has half-width brackets,
// while "正在同步，请稍后再试" has a full-width comma.
TEST(AppLocalizations, TextsAreExact) {
    struct Case {
        QString english, chinese, fromEn, fromZh;
    };
    // The first two columns are the expected texts and the last two are read from the tables while
    // the array is built, so the chosen language plays no part.
    const Case cases[] = {
        {"Home", "主页", en.home(), zh.home()},
        {"Most Played", "最多播放", en.mostPlayed(), zh.mostPlayed()},
        {"Get Start", "开始使用", en.getStart(), zh.getStart()},
        {"The folder already exist", "该文件夹已存在", en.theFolderAlreadyExist(), zh.theFolderAlreadyExist()},
        {"Are you sure you want to continue?", "确认要继续吗?", en.areYouSureYouWantToContinue(),
         zh.areYouSureYouWantToContinue()},
        {"Syncing library, try again later", "正在同步，请稍后再试", en.syncingLibraryTryAgainLater(),
         zh.syncingLibraryTryAgainLater()},
        {"Randomize(Permanent)", "随机(永久)", en.randomizePermanent(), zh.randomizePermanent()},
        {"albums/songs/playlists", "搜索专辑/歌曲/歌单", en.albumsSongsPlaylists(), zh.albumsSongsPlaylists()},
        {"Delete", "删除", en.deleteText(), zh.deleteText()},
        {"Vestrel", "岚汀", en.vestrel(), zh.vestrel()},
        {"Play/Pause", "播放/暂停", en.playPause(), zh.playPause()},
        {"Added to Play Queue", "已添加到播放列表", en.addedToPlayQueue(), zh.addedToPlayQueue()},
        {"Can not modify, it's updating", "正在更新，无法修改", en.canNotModifyItsUpdating(),
         zh.canNotModifyItsUpdating()},
        {"Unable to connect to Feiniu Music. Check the server URL and your music app username and "
         "password.",
         "无法连接飞牛音乐，请检查服务器地址及音乐应用账号密码", en.unableToConnectToFeiniuMusic(),
         zh.unableToConnectToFeiniuMusic()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.fromEn, c.english);
        EXPECT_EQ(c.fromZh, c.chinese);
    }
}

// English has a singular for songs only, and the other counts read "in total" for any number.
// Chinese has no plural, but its unit word depends on what is counted.
TEST(AppLocalizations, CountFormsPutTheCountBeforeTheUnit) {
    EXPECT_EQ(en.songCount(0), "0 songs");
    EXPECT_EQ(en.songCount(1), "1 song");
    EXPECT_EQ(en.songCount(2), "2 songs");
    // The singular is for exactly 1, not for a magnitude of 1, so -1 takes the plural like 0 and
    // 2.
    EXPECT_EQ(en.songCount(-1), "-1 songs");
    EXPECT_EQ(en.artistCount(1), "1 in total");
    EXPECT_EQ(en.artistCount(12), "12 in total");
    // Large numbers are written without digit grouping: 100000, not 100,000.
    EXPECT_EQ(en.albumCount(100000), "100000 in total");
    EXPECT_EQ(en.playlistCount(0), "0 in total");
    EXPECT_EQ(en.folderCount(3), "3 in total");
    EXPECT_EQ(en.fontCount(2), "2 in total");
    EXPECT_EQ(en.settingCount(21), "21 in total");

    // Unit words are fixed per noun: 人 for artists, 张 for albums, 首 for songs, 种 for fonts and 项
    // for settings, while playlists and folders share 个.
    EXPECT_EQ(zh.artistCount(12), "12 人");
    EXPECT_EQ(zh.albumCount(12), "12 张");
    EXPECT_EQ(zh.playlistCount(12), "12 个");
    EXPECT_EQ(zh.songCount(0), "0 首");
    EXPECT_EQ(zh.songCount(1), "1 首");
    EXPECT_EQ(zh.folderCount(1), "1 个");
    EXPECT_EQ(zh.fontCount(12), "12 种");
    EXPECT_EQ(zh.settingCount(12), "12 项");
}

// Script and region are ignored, so "zh_TW" and "zh_Hant_HK" reach the same Chinese table as
// "zh_CN". Names may be joined by underscores or hyphens.
TEST(AppLocalizations, LookupMatchesTheLanguageCodeOnly) {
    const struct {
        const char* locale;
        Language language;
    } cases[] = {{"en", Language::en},         {"en_US", Language::en},     {"en-GB", Language::en},
                 {"zh", Language::zh},         {"zh_CN", Language::zh},     {"zh_TW", Language::zh},
                 {"zh_Hant_HK", Language::zh}, {"zh-Hant-TW", Language::zh}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(lookupAppLocalizations(QString::fromLatin1(c.locale)).lang(), c.language);
        // The QLocale overload must agree with the string overload for the same name.
        EXPECT_EQ(lookupAppLocalizations(QLocale(QString::fromLatin1(c.locale))).lang(), c.language);
    }

    // "yue_HK" is Cantonese with a language code of its own, so it does not count as "zh". The
    // null string is unsupported too and falls back to nothing here; falling back to English is
    // the job of resolveAppLanguage().
    for (const QString& unsupported :
         {QStringLiteral("fr_FR"), QStringLiteral("C"), QStringLiteral("yue_HK"), QString()}) {
        SCOPED_TRACE(unsupported.toStdString());
        try {
            lookupAppLocalizations(unsupported);
            // Reached only when the lookup returns instead of throwing.
            ADD_FAILURE() << "no error";
        } catch (const UnsupportedLocaleError& error) {
            const std::string expected =
                "AppLocalizations.delegate failed to load unsupported locale \"" + unsupported.toStdString() + "\"";
            // rfind with position 0 can match only at the start, so this is a prefix test: the
            // message may go on after the closing quote.
            EXPECT_EQ(std::string(error.what()).rfind(expected, 0), 0u) << error.what();
        }
    }
    EXPECT_THROW(lookupAppLocalizations(QLocale(QLocale::French, QLocale::France)), std::runtime_error);
    EXPECT_THROW(lookupAppLocalizations(QLocale::c()), std::runtime_error);
}

// The system list is passed in as an argument, so the result does not depend on the machine. A
// choice, once made, ends the search: "fr" over a Chinese system gives English and does not go on
// to the system list.
TEST(AppLocalizations, ActiveLanguageFollowsChoiceThenSystemThenEnglish) {
    const struct {
        const char* chosen;
        QStringList system;
        Language language;
    } cases[] = {
        {"", {"zh-Hant-TW"}, Language::zh},
        {"", {"zh-Hant-HK", "zh-HK"}, Language::zh},
        {"", {"fr-FR", "fr"}, Language::en},
        {"", {"fr-FR", "zh-CN", "en-US"}, Language::zh},  // first supported one wins
        {"", {"de-DE", "en-US", "zh-CN"}, Language::en},
        {"", {"C"}, Language::en},
        {"", {}, Language::en},
        {"zh", {"en-US"}, Language::zh},
        {"en", {"zh-CN"}, Language::en},
        {"fr", {"zh-CN"}, Language::en},  // a choice the table lacks falls to English
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.chosen) + " / " + c.system.join(',').toStdString());
        EXPECT_EQ(resolveAppLanguage(QString::fromLatin1(c.chosen), c.system), c.language);
    }
}

// Compares addresses, which holds only while getAppLocalizations() returns the shared table itself
// and not a copy.
TEST(AppLocalizations, GetAppLocalizationsUsesTheChosenLanguage) {
    {
        ChosenLanguage chosen(QStringLiteral("zh"));
        EXPECT_EQ(&getAppLocalizations(), &zh);
    }
    {
        ChosenLanguage chosen(QStringLiteral("en"));
        EXPECT_EQ(&getAppLocalizations(), &en);
    }
    // The guards above must have cleared the choice, or the next check would test a leftover
    // choice instead of the system language.
    ASSERT_TRUE(localeNotifier().value().isEmpty());
    EXPECT_EQ(&getAppLocalizations(), systemPrefersChinese() ? &zh : &en);
}

// A child run of this program reports the active language under the system locale given
// in its environment.
TEST(AppLocalizations, SystemLocaleChoosesTheTable) {
    // The variable marks the child run. Returning here keeps the child from starting children of
    // its own without end.
    if (qEnvironmentVariableIsSet("VESTREL_L10N_REPORT")) {
        // Reports the language through the core function and the text through the QML face, so the
        // parent sees whether both picked the same table.
        printf("active=%s text=%s\n", qPrintable(getAppLocalizations().localeName()),
               qPrintable(L10n::instance().text().vestrel()));
        return;
    }
    const struct {
        const char* lang;
        const char* language;
        const char* expected;
    } cases[] = {
        {"zh_TW.UTF-8", "", "active=zh text=岚汀"},    {"zh_HK.UTF-8", "", "active=zh text=岚汀"},
        {"fr_FR.UTF-8", "", "active=en text=Vestrel"}, {"C", "", "active=en text=Vestrel"},
        {"POSIX", "", "active=en text=Vestrel"},       {"fr_FR.UTF-8", "fr:zh_CN", "active=zh text=岚汀"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.language);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LC_ALL and LC_MESSAGES take precedence over LANG, so values inherited from the caller
        // would hide the locale under test.
        env.remove("LC_ALL");
        env.remove("LC_MESSAGES");
        env.insert("LANG", c.lang);
        // LANGUAGE is a colon-separated priority list. With "fr:zh_CN" the unsupported French is
        // passed over and Chinese wins, although LANG itself is French.
        env.insert("LANGUAGE", c.language);
        env.insert("VESTREL_L10N_REPORT", "1");
        // Lets the child start on a machine without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess child;
        child.setProcessEnvironment(env);
        // Runs this same program, filtered to this one test so that the child does not repeat the
        // whole suite.
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=AppLocalizations.SystemLocaleChoosesTheTable"});
        ASSERT_TRUE(child.waitForFinished(30000));
        EXPECT_EQ(child.exitCode(), 0);
        // The test framework prints its own lines around the report, so the output is searched
        // rather than compared whole.
        EXPECT_TRUE(QString::fromUtf8(child.readAllStandardOutput()).contains(QString::fromUtf8(c.expected)));
    }
}

TEST(L10n, QmlTextSwitchesWithTheChosenLanguage) {
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // "computed" builds the property name at run time, so it covers lookup by name as well as the
    // plain access in "name". "songs" calls a method, and its binding still has to run again when
    // the language changes.
    component.setData(R"(
        import QtQml
        import Vestrel
        QtObject {
            property string name: L10n.text.vestrel
            property string computed: L10n.text["vest" + "rel"]
            property string songs: L10n.count.songCount(3)
            property string language: L10n.language
        }
    )",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_NE(object, nullptr) << component.errorString().toStdString();

    {
        ChosenLanguage chosen(QStringLiteral("en"));
        // The spy is created after the guard has chosen English, so it counts only the switches
        // made below: one to Chinese, then one back.
        QSignalSpy spy(&L10n::instance(), &L10n::languageChanged);
        localeNotifier().setValue(QStringLiteral("zh"));
        EXPECT_EQ(spy.count(), 1);
        EXPECT_EQ(object->property("name").toString(), "岚汀");
        EXPECT_EQ(object->property("computed").toString(), "岚汀");
        EXPECT_EQ(object->property("songs").toString(), "3 首");
        EXPECT_EQ(object->property("language").toString(), "zh");
        EXPECT_EQ(&L10n::instance().table(), &zh);

        localeNotifier().setValue(QStringLiteral("en"));
        EXPECT_EQ(spy.count(), 2);
        EXPECT_EQ(object->property("name").toString(), "Vestrel");
        EXPECT_EQ(object->property("songs").toString(), "3 songs");
        EXPECT_EQ(object->property("language").toString(), "en");
    }
    // Following the system again.
    EXPECT_EQ(object->property("language").toString(), systemPrefersChinese() ? "zh" : "en");
}

// QML reads every entry of the table under its key, in the active language.
TEST(L10n, EveryTextIsAPropertyUnderItsKey) {
    const QMetaObject& meta = L10nTexts::staticMetaObject;
    // Subtracting the offset leaves out inherited properties. Equal counts, together with the
    // lookup of each key below, mean that no text lacks a property and no property lacks a text.
    EXPECT_EQ(meta.propertyCount() - meta.propertyOffset(), AppLocalizations::kTextCount);
    for (const AppLocalizations* table : {&AppLocalizations::english(), &AppLocalizations::chinese()}) {
        // Wraps a given table directly, so both languages are read without touching the chosen
        // one.
        const L10nTexts texts(table);
        for (int i = 0; i < AppLocalizations::kTextCount; ++i) {
            const auto entry = static_cast<AppLocalizations::Text>(i);
            const QByteArray key = AppLocalizations::keyOf(entry).toLatin1();
            const int index = meta.indexOfProperty(key.constData());
            // indexOfProperty() gives -1 for an unknown name. The test stops there, since a read
            // through that index would only add a second, less clear failure.
            ASSERT_GE(index, 0) << key.constData();
            // L10nTexts is read as a gadget, a plain value with a meta-object, so no QObject
            // instance is needed.
            EXPECT_EQ(meta.property(index).readOnGadget(&texts).toString(), table->text(entry)) << key.constData();
        }
    }
}

// The table is an argument, so the active language has no influence. Three of the names are the
// same in both languages; the local source and the last one are translated.
TEST(AppLocalizations, SourceTypeDisplayNames) {
    const struct {
        SourceType source;
        const char* english;
        const char* chinese;
    } cases[] = {{SourceType::local, "Local", "本地"},
                 {SourceType::webdav, "WebDAV", "WebDAV"},
                 {SourceType::navidrome, "Navidrome", "Navidrome"},
                 {SourceType::emby, "Emby", "Emby"},
                 {SourceType::feiniu, "Feiniu Music", "飞牛音乐"}};
    for (const auto& c : cases) {
        EXPECT_EQ(getSourceTypeDisplayName(en, c.source), QString::fromUtf8(c.english));
        EXPECT_EQ(getSourceTypeDisplayName(zh, c.source), QString::fromUtf8(c.chinese));
    }
}
