// The font picker's rules: imported families first in the list and a case-insensitive
// search; adding under a taken name (a system family's, an imported one's, a file name
// another family uses); a failed copy that leaves nothing behind; deleting the family in
// use; set and restore after a confirmation.

#include "await_task.h"
#include "scoped_value.h"
#include "temp_app_dir.h"
#include "test_services.h"

#include "core/app_localizations.h"
#include "core/center_message.h"
#include "settings/font_manager.h"
#include "settings/setting.h"
#include "settings/shell_settings.h"
#include "views/settings/font_picker_controller.h"

#include <QFileInfo>
#include <QFont>
#include <QFontInfo>
#include <QJsonDocument>
#include <QJsonObject>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

// Runs a FontPickerController on real font files inside a temporary directory, with the dialogs
// replaced by functions that answer from the fixture's fields. A test sets confirmAnswer or
// nameToType, awaits a controller call, then compares the shown lists, the font map, the setting
// file, Qt's font substitutes and the recorded titles and messages. The imported list, font
// manager and chosen family are process-wide, so SetUp resets them before a picker is made.
const QString kRealFont = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
const QString kOtherFont = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");

// The dialog functions must return something awaitable, so these wrap a plain value. It is taken
// by value because a coroutine keeps its own copy of such a parameter.
QCoro::Task<bool> answer(bool value) { co_return value; }
QCoro::Task<QString> typed(QString value) { co_return value; }

class FontPicker : public test::TempAppDir {
protected:
    void SetUp() override {
        TempAppDir::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so a machine without these
        // two fonts fails here and not in a confusing later check.
        ASSERT_TRUE(QFileInfo::exists(kRealFont) && QFileInfo::exists(kOtherFont));
        importedFonts().clear();
        fontManager() = FontManager();  // the map of this test's directory
        fontFamilyNotifier().setValue(QString());
        test::awaitTask(setting().load());
        test::services().dialogStandIns() = {};
        // The answer is read when the dialog is asked for, so a test can change confirmAnswer
        // between two calls. The title is recorded even when the answer is no.
        test::services().dialogStandIns().confirm = [this](QString title) {
            confirmTitles << title;
            return answer(confirmAnswer);
        };
        test::services().dialogStandIns().inputText = [this](QString) { return typed(nameToType); };
        QObject::connect(&centerMessages(), &CenterMessages::shown, &context,
                         [this](const QString& text, int) { messages << text; });
    }
    void TearDown() override {
        test::services().dialogStandIns() = {};
        fontFamilyNotifier().setValue(QString());
    }
    // Read from disk on each call, so it shows what was saved and not what is in memory. A file
    // that is absent or not valid JSON gives an empty object.
    QJsonObject settingFile() const { return QJsonDocument::fromJson(test::readAll(path("setting.json"))).object(); }

    // A fixed list makes the expected order independent of the fonts installed on the machine, and
    // gives the tests a known system name to collide with.
    ScopedValue<std::function<QStringList()>> system{
        FontPickerController::systemFamilies, [] {
            return QStringList{"Noto Serif", "DejaVu Sans", "WenQuanYi Micro Hei"};
        }};
    ScopedValue<std::chrono::milliseconds> delay{FontPickerController::actionDelay, 1ms};
    ScopedValue<std::chrono::milliseconds> throttle{CenterMessages::throttle, 0ms};
    bool confirmAnswer = true;
    // An empty string stands for a dismissed name dialog.
    QString nameToType;
    QStringList confirmTitles;
    QStringList messages;
    // Declared last and so destroyed first: the connection that appends to messages ends while
    // that list still exists.
    QObject context;
};

TEST_F(FontPicker, ImportedFirstAndCaseInsensitiveSearch) {
    importedFonts() << "My Serif";
    FontPickerController picker(test::services());
    // The system families keep the order they were given in; they are not sorted, as "Noto Serif"
    // before "DejaVu Sans" shows.
    EXPECT_EQ(picker.shownNames(), (QStringList{"My Serif", "Noto Serif", "DejaVu Sans", "WenQuanYi Micro Hei"}));
    picker.setSearchText("SERIF");
    EXPECT_EQ(picker.shownNames(), (QStringList{"My Serif", "Noto Serif"}));
    picker.setSearchText("");
    EXPECT_EQ(picker.shownNames().size(), 4);
}

TEST_F(FontPicker, AddingUnderTakenNames) {
    FontPickerController picker(test::services());
    const QStringList mono{kRealFont};
    struct Case {
        const char* name;
        QString typed;
        QStringList files;
        bool added;
        QString message;
    };
    // The order matters, since all cases share one picker: "more files for it" needs the "Mine"
    // added just before, and the last case needs its DejaVuSansMono.ttf to be taken.
    const Case cases[] = {
        {"nothing picked", "Mine", {}, false, {}},
        {"name dialog dismissed", "", mono, false, {}},
        {"a system family's name", "DejaVu Sans", mono, false, "Conflict name with system font"},
        {"a new family", "Mine", mono, true, {}},
        {"more files for it", "Mine", {kOtherFont}, true, {}},
        {"another family, same file name", QString::fromUtf8("我的字体"), mono, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        nameToType = c.typed;
        EXPECT_EQ(test::awaitTask(picker.addFonts(c.files)), c.added);
        // Compares the whole list, so a case with no expected message fails if one appears.
        EXPECT_EQ(messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
    EXPECT_EQ(picker.shownNames().mid(0, 3), (QStringList{"Mine", QString::fromUtf8("我的字体"), "Noto Serif"}));
    EXPECT_EQ(*fontManager().filesOf("Mine"), (QStringList{"DejaVuSansMono.ttf", "DejaVuSans-Bold.ttf"}));
    // The same file was already stored for "Mine", so this copy gets a number and the two families
    // do not share a file.
    EXPECT_EQ(*fontManager().filesOf(QString::fromUtf8("我的字体")), QStringList{"DejaVuSansMono (2).ttf"});
    EXPECT_FALSE(fontManager().filesOf("DejaVu Sans"));
    // DejaVu Sans Mono is a fixed-pitch font, so the name must resolve to the imported file; a
    // proportional fallback would fail here.
    EXPECT_TRUE(QFontInfo(QFont(QString::fromUtf8("我的字体"))).fixedPitch()) << "registered under the user's name";
    EXPECT_TRUE(fontFamilyNotifier().value().isEmpty()) << "adding does not change the chosen font";
}

TEST_F(FontPicker, AFailedCopyLeavesNothingBehind) {
    FontPickerController picker(test::services());
    nameToType = "Broken";
    const QString fontsDir = path("fonts");
    // The good file comes first and the missing one second, so a copy made before the failure
    // would have to be removed again.
    EXPECT_FALSE(test::awaitTask(picker.addFonts({kRealFont, path("import/missing.ttf")})));
    EXPECT_EQ(messages, QStringList{getAppLocalizations().fontImportFailed()});
    EXPECT_FALSE(QFileInfo::exists(fontsDir + "/DejaVuSansMono.ttf"));
    EXPECT_FALSE(fontManager().filesOf("Broken"));
    EXPECT_FALSE(picker.shownNames().contains("Broken"));
    EXPECT_TRUE(QFont::substitutes("Broken").isEmpty()) << "nothing was registered";
    EXPECT_EQ(test::readAll(path("fonts/font_map.json")), "{}");
}

TEST_F(FontPicker, DeletingTheFamilyInUseReturnsToTheDefault) {
    FontPickerController picker(test::services());
    // Both families come from the same source file, so only their names tell them apart.
    for (const char* family : {"First", "Second"}) {
        nameToType = QString::fromLatin1(family);
        ASSERT_TRUE(test::awaitTask(picker.addFonts({kRealFont})));
    }
    ASSERT_TRUE(test::awaitTask(picker.setFont("Second")));
    EXPECT_EQ(settingFile().value("fontFamily").toString(), "Second");

    confirmAnswer = false;
    EXPECT_FALSE(test::awaitTask(picker.deleteFont("Second")));
    EXPECT_EQ(picker.importedNames(), (QStringList{"First", "Second"}));

    confirmAnswer = true;
    // The result tells whether the dialog should close, not whether the family was deleted: it is
    // false here although "Second" is gone, as the checks below show.
    EXPECT_FALSE(test::awaitTask(picker.deleteFont("Second"))) << "First is left: the dialog stays";
    EXPECT_EQ(picker.currentFamily(), "");
    // The key must be present with a null value. A missing key would read as undefined, for which
    // isNull() is false.
    EXPECT_TRUE(settingFile().value("fontFamily").isNull());
    EXPECT_TRUE(QFont::substitutes("Second").isEmpty()) << "its name leaves the running program";
    EXPECT_EQ(messages, QStringList{getAppLocalizations().fontDeletedAtNextStart()})
        << "the faces go at the next start";
    EXPECT_EQ(picker.shownNames().first(), "First");

    EXPECT_TRUE(test::awaitTask(picker.deleteFont("First"))) << "none left: the dialog closes";
    EXPECT_EQ(picker.shownNames(), (QStringList{"Noto Serif", "DejaVu Sans", "WenQuanYi Micro Hei"}));
    // Three questions: "Second" refused, "Second" accepted, "First" accepted.
    EXPECT_EQ(confirmTitles.count(getAppLocalizations().deleteFont()), 3);
}

TEST_F(FontPicker, SetAndRestoreAskFirst) {
    FontPickerController picker(test::services());
    confirmAnswer = false;
    EXPECT_FALSE(test::awaitTask(picker.setFont("Noto Serif")));
    EXPECT_EQ(picker.currentFamily(), "");
    confirmAnswer = true;
    EXPECT_TRUE(test::awaitTask(picker.setFont("Noto Serif")));
    EXPECT_EQ(picker.currentFamily(), "Noto Serif");
    EXPECT_TRUE(test::awaitTask(picker.restoreDefault()));
    EXPECT_EQ(picker.currentFamily(), "");
    // The refused attempt counts too, hence setFont twice before restoreDefault.
    EXPECT_EQ(confirmTitles, (QStringList{getAppLocalizations().setFont(), getAppLocalizations().setFont(),
                                          getAppLocalizations().restoreDefault()}));
}

}  // namespace
