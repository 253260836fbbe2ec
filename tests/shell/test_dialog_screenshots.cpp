// Pictures of the dialogs, the centred messages and the loading overlay in a real window,
// in English and Chinese, saved as PNGs under <build>/screenshots for a person to look at.
// Run under Xvfb with the xcb platform (ctest does so when xvfb-run exists), where the
// blur and the rounded clipping draw. The checks are what a user must be able to see:
// every text inside its panel and the panel inside the window.

#include "collections/loader.h"
#include "core/app_globals.h"
#include "core/center_message.h"
#include "dialog_driver.h"
#include "scoped_value.h"
#include "settings/theme_state.h"
#include "shell/color_manager.h"
#include "shell/dialogs.h"

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

// A page with enough colour and text behind the dialog for the blur to show.
const QByteArray kWindow = R"(
    import QtQuick
    import Vestrel
    Rectangle {
        color: "#FF202124"
        Item {
            id: pages
            anchors.fill: parent
            Rectangle { x: 0; y: 0; width: 220; height: parent.height; color: "#FF2B2D31" }
            Repeater {
                model: 8
                Text {
                    x: 24; y: 80 + index * 44
                    text: ["Home", "Songs", "Artists", "Albums", "Folders", "Playlists", "Recently", "Settings"][index]
                    color: "white"; font.pixelSize: 18
                }
            }
            Grid {
                x: 260; y: 80; columns: 4; spacing: 24
                Repeater {
                    model: 8
                    Rectangle {
                        width: 170; height: 170; radius: 8
                        color: Qt.hsla(index / 8, 0.55, 0.5, 1)
                        Text { anchors.centerIn: parent; text: "Album " + (index + 1); color: "white"; font.pixelSize: 20 }
                    }
                }
            }
        }
        DialogLayer { anchors.fill: parent; backdropSource: pages }
        CenterOverlayLayer { anchors.fill: parent }
    })";

QString screenshotDir() {
    const QString dir = QStringLiteral(VESTREL_BIN_DIR "/../screenshots");
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

void collectTexts(QQuickItem* item, QList<QQuickItem*>* texts) {
    if (!item->isVisible())
        return;
    if (item->inherits("QQuickText"))
        texts->append(item);
    for (QQuickItem* child : item->childItems())
        collectTexts(child, texts);
}

class Screenshots : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        localeNotifier().setValue(QString::fromLatin1(GetParam()));
        ASSERT_TRUE(view.ok());
    }
    void TearDown() override { localeNotifier().setValue(QStringLiteral("en")); }

    void save(const QString& name, int settleMs = 60) {
        // Let the effects settle on a fresh frame before the grab.
        QTest::qWait(settleMs);
        const QImage image = view.window().grabWindow();
        ASSERT_FALSE(image.isNull());
        const QString file = screenshotDir() + QStringLiteral("/%1_%2.png").arg(name, QString::fromLatin1(GetParam()));
        ASSERT_TRUE(image.save(file)) << file.toStdString();
    }

    // Every text of `panel` lies inside it, and it lies inside the window.
    void expectInside(QQuickItem* panel) {
        ASSERT_NE(panel, nullptr);
        const QRectF window(QPointF(0, 0), QSizeF(view.window().size()));
        const QRectF box = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
        EXPECT_TRUE(window.contains(box));
        QList<QQuickItem*> texts;
        collectTexts(panel, &texts);
        EXPECT_FALSE(texts.isEmpty());
        for (QQuickItem* text : texts) {
            const QRectF drawn = text->mapRectToScene(
                QRectF(0, 0, text->property("contentWidth").toReal(), text->property("contentHeight").toReal()));
            EXPECT_TRUE(box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(drawn))
                << text->property("text").toString().toStdString();
        }
    }

    QQuickItem* openPanel() { return test::waitForOpenDialogPanel(view); }
    void closeAll() {
        test::tapOutsideDialogPanel(view, view.find("dialogPanel"));
        EXPECT_TRUE(test::waitUntilDialogsGone(view));
    }

    ScopedValue<std::chrono::milliseconds> fastTransition{Dialogs::transitionDuration, 20ms};
    test::QmlTestView view{kWindow, 1050, 700};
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
    showCenterMessage(zh ? QString::fromUtf8("正在同步音乐库，请稍后再试") : QStringLiteral("Syncing library, try again later"),
                      400);
    QQuickItem* box = view.find("centerMessage");
    expectInside(box);
    save(QStringLiteral("message_short"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return view.find("centerMessage") == nullptr; }, 2000));

    centerMessages().lastCenterMessageTime.reset();
    const QString longText = zh ? QString::fromUtf8("无法连接到服务器。请检查网络连接、服务器地址、用户名和密码，然后再试一次。"
                                                    "如果问题仍然存在，请查看设置页中的日志。")
                                : QStringLiteral("Could not reach the server. Check the network connection, the server "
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
