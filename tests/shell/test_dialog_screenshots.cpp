// Pictures of the dialogs, the centred messages and the loading overlay in a real window,
// in English and Chinese, saved as PNGs under <build>/screenshots for a person to look at.
// Run under Xvfb with the xcb platform (ctest does so when xvfb-run exists), where the
// blur and the rounded clipping draw. The checks are what a user must be able to see:
// every text inside its panel and the panel inside the window.

#include "collections/library_loader.h"
#include "core/app_globals.h"
#include "core/center_message.h"
#include "dialog_driver.h"
#include "scoped_value.h"
#include "screenshot_checks.h"
#include "settings/theme_state.h"
#include "shell/color_manager.h"
#include "shell/dialogs.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QTest>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

class Screenshots : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        localeNotifier().setValue(QString::fromLatin1(GetParam()));
        ASSERT_TRUE(view.ok());
    }
    void TearDown() override { localeNotifier().setValue(QStringLiteral("en")); }

    void save(const QString& name, int settleMs = 60) {
        test::saveScreenshot(view, QStringLiteral("%1_%2").arg(name, QString::fromLatin1(GetParam())), settleMs);
    }
    void expectInside(QQuickItem* panel) { test::expectInside(view, panel); }

    QQuickItem* openPanel() { return test::waitForOpenDialogPanel(view); }
    void closeAll() {
        test::tapOutsideDialogPanel(view, view.find("dialogPanel"));
        EXPECT_TRUE(test::waitUntilDialogsGone(view));
    }

    ScopedValue<std::chrono::milliseconds> fastTransition{Dialogs::transitionDuration, 20ms};
    test::QmlTestView view{test::kScreenshotWindow, 1050, 700};
};

}  // namespace

TEST_P(Screenshots, Dialogs) {
    const bool zh = QString::fromLatin1(GetParam()) == "zh";
    std::optional<bool> confirmed;
    const QString title = zh ? QString::fromUtf8("删除播放列表") : QStringLiteral("Delete playlist");
    auto confirm = test::keepResult(showConfirmDialog(title), &confirmed);
    QQuickItem* panel = openPanel();
    expectInside(panel);
    save(QStringLiteral("confirm_dialog"));
    closeAll();

    std::optional<QString> typed;
    const QString inputTitle = zh ? QString::fromUtf8("新建播放列表") : QStringLiteral("Create Playlist");
    auto input = test::keepResult(getInputTextDialog(inputTitle), &typed);
    panel = openPanel();
    const QString text = zh ? QString::fromUtf8("周末的歌") : QStringLiteral("Weekend songs");
    QQuickItem* field = view.find("customTextField");
    ASSERT_NE(field, nullptr);
    field->setProperty("text", text);
    expectInside(panel);
    save(QStringLiteral("input_dialog"));
    closeAll();
}

TEST_P(Screenshots, MessagesAndLoading) {
    const bool zh = QString::fromLatin1(GetParam()) == "zh";
    centerMessages().lastCenterMessageTime.reset();
    showCenterMessage(
        zh ? QString::fromUtf8("正在同步音乐库，请稍后再试") : QStringLiteral("Syncing library, try again later"), 400);
    QQuickItem* box = view.find("centerMessage");
    expectInside(box);
    save(QStringLiteral("message_short"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return view.find("centerMessage") == nullptr; }, 2000));

    centerMessages().lastCenterMessageTime.reset();
    const QString longText = zh ? QString::fromUtf8(
                                      "无法连接到服务器。请检查网络连接、服务器地址、用户名和密码，然后再试一次。"
                                      "如果问题仍然存在，请查看设置页中的日志。")
                                : QStringLiteral(
                                      "Could not reach the server. Check the network connection, the server "
                                      "address, the user name and the password, then try again. If the "
                                      "problem stays, look at the log on the settings page.");
    showCenterMessage(longText, 400);
    box = view.find("centerMessage");
    expectInside(box);
    ASSERT_NE(box, nullptr);
    EXPECT_LE(box->width(), 300);
    save(QStringLiteral("message_long"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return view.find("centerMessage") == nullptr; }, 2000));
    centerMessages().lastCenterMessageTime.reset();

    {
        CenterLoadingScope loading;
        ASSERT_NE(view.find("loadingSpinner"), nullptr);
        save(QStringLiteral("loading"), 700);  // the spinner's arc at its longest
    }
    EXPECT_EQ(view.find("loadingSpinner"), nullptr);
}

// The dialogs take the theme colours of the main pages once the first launch is over.
TEST_P(Screenshots, ThemedDialogs) {
    if (QString::fromLatin1(GetParam()) != "en")
        GTEST_SKIP() << "one language is enough for the colours";
    ScopedValue firstLaunch(isFirstLaunch(), false);
    for (const ThemeType theme : {ThemeType::vivid, ThemeType::light, ThemeType::dark}) {
        const QString name = themeTypeName(theme);
        SCOPED_TRACE(name.toStdString());
        mainPageThemeNotifier().setValue(theme);
        colorManager().updateColors();
        std::optional<bool> confirmed;
        auto confirm = test::keepResult(showConfirmDialog(QStringLiteral("Delete playlist")), &confirmed);
        expectInside(openPanel());
        save(QStringLiteral("confirm_dialog_") + name);
        closeAll();
    }
    mainPageThemeNotifier().setValue(ThemeType::vivid);
}

INSTANTIATE_TEST_SUITE_P(Languages, Screenshots, ::testing::Values("en", "zh"));
