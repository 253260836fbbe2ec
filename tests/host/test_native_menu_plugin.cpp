// The host's side of the native context menu: a QMenu at the pointer, built from the
// items App sends, that reports the chosen entry and answers once it has closed.

#include "qt_printers.h"

#include "native_menu_plugin.h"
#include "shell/native_menu.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QMenu>
#include <QStyle>
#include <QTest>

using namespace vestrel;

namespace {

// Encodes a solid black square with sides of `size` pixels as PNG in memory, so a test can send
// real image bytes as an entry's icon without a file on disk.
QByteArray png(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Takes QVariants instead of typed values so that a test can put a wrong type into a field. The
// defaults describe a plain entry: no divider and a null icon.
QVariantMap entry(const QVariant& text, const QVariant& isDivider = false, const QVariant& iconBytes = {}) {
    return {{"text", text}, {"isDivider", isDivider}, {"iconBytes", iconBytes}};
}

QVariantMap itemsArgument(const QVariantList& items) { return {{"items", items}}; }

// App's end of the channel: records what the host reports and answers, in order.
class NativeMenuPluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A choice is recorded before the reply goes out, so its place in `events` is the moment
        // the host reported it. Other methods get the same null reply and leave no trace.
        channel->setMethodCallHandler(MethodChannel::Side::App, [this](const QString& method, const QVariant& arguments,
                                                                       MethodChannel::Reply reply) {
            if (method == QLatin1String(kOnMenuItemSelected))
                events.append(QStringLiteral("chose %1").arg(arguments.toInt()));
            reply(QVariant());
        });
    }

    // Returns without waiting for the answer. The callback adds "closed" for a null answer and the
    // answer's text for any other, so `events` mixes choices and answers in the order they arrive.
    void show(const QVariant& arguments, const QString& method = QString::fromLatin1(kShowNativeMenu)) {
        channel->invokeMethod(MethodChannel::Side::App, method, arguments, [this](const QVariant& result) {
            events.append(result.isNull() ? QStringLiteral("closed") : result.toString());
        });
    }

    // A click on the entry, as a user makes it.
    static void click(QMenu* menu, QAction* action) {
        const QPoint at = menu->actionGeometry(action).center();
        QTest::mouseClick(menu, Qt::LeftButton, {}, at);
        // Runs what the click left in the event queue, so that the choice and the answer are
        // recorded by the time the tests compare `events`.
        QCoreApplication::processEvents();
    }

    // Must stay declared ahead of `plugin`: members are built in declaration order, and the
    // plug-in's initialiser reads this pointer.
    std::shared_ptr<MethodChannel> channel = std::make_shared<MethodChannel>(QString::fromLatin1(kMenuChannel));
    NativeMenuPlugin plugin{channel, nullptr};
    QStringList events;
};

}  // namespace

TEST_F(NativeMenuPluginTest, BuildsTheEntriesAndReportsTheChosenPositionBeforeAnswering) {
    show(itemsArgument({
        entry("Play Now", false, png(96)),
        entry({}, true),
        entry("Rock & Roll", false, QByteArray("not an image")),
        entry(42, QStringLiteral("true"), QStringLiteral("not bytes")),  // odd types: an untitled entry
        entry("Song Info"),
    }));
    QMenu* menu = plugin.openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    // An open menu has not answered yet; App's call stays pending until it closes.
    EXPECT_TRUE(events.isEmpty());
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 5);
    EXPECT_EQ(actions[0]->text(), "Play Now");
    EXPECT_FALSE(actions[0]->icon().isNull());
    EXPECT_EQ(menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu), NativeMenuPlugin::kIconSize);
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), "Rock && Roll");  // shown as "Rock & Roll", no mnemonic
    EXPECT_TRUE(actions[2]->icon().isNull());
    // The string "true" does not make a divider and the number 42 does not become a title,
    // although QVariant could convert both: a field counts only if it has the expected type.
    EXPECT_FALSE(actions[3]->isSeparator());
    EXPECT_EQ(actions[3]->text(), "");
    EXPECT_TRUE(actions[3]->icon().isNull());
    for (QAction* action : actions)
        EXPECT_TRUE(action->shortcut().isEmpty());

    // Positions count every item sent, the divider and the untitled entry included, so "Song Info"
    // is reported as 4.
    click(menu, actions[4]);
    EXPECT_EQ(events, QStringList({"chose 4", "closed"}));
    EXPECT_EQ(plugin.openMenu(), nullptr);
}

TEST_F(NativeMenuPluginTest, ADismissedMenuOnlyAnswers) {
    show(itemsArgument({entry("Play Now"), entry("Play Next")}));
    ASSERT_NE(plugin.openMenu(), nullptr);
    // Escape closes the menu without triggering an action, so no "chose" comes before the answer.
    QTest::keyClick(plugin.openMenu(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(events, QStringList({"closed"}));
}

// One bad element spoils the whole list: in the last case the 7 makes the valid "Play Now" beside
// it disappear too. Even then the menu opens and has to be closed before App gets its answer.
TEST_F(NativeMenuPluginTest, MissingOrMalformedItemsShowAnEmptyMenu) {
    const QVariant arguments[] = {
        QVariant(),
        QVariant(5),
        QVariantMap(),
        QVariantMap{{"items", 3}},
        QVariantMap{{"items", QVariantList{entry("Play Now"), 7}}},
    };
    for (const QVariant& argument : arguments) {
        SCOPED_TRACE(argument.typeName() ? argument.typeName() : "null");
        events.clear();
        show(argument);
        QMenu* menu = plugin.openMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->isVisible());
        EXPECT_TRUE(menu->actions().isEmpty());
        // Closing here also keeps the rounds apart: a menu still open would be closed by the next
        // show, which would add a "closed" of its own to that round's events.
        menu->hide();
        QCoreApplication::processEvents();
        EXPECT_EQ(events, QStringList({"closed"}));
    }
}

TEST_F(NativeMenuPluginTest, OtherMethodsAreNotImplementedAndShowNothing) {
    show(itemsArgument({entry("Play Now")}), QStringLiteral("showOtherMenu"));
    EXPECT_EQ(plugin.openMenu(), nullptr);
    ASSERT_EQ(events.size(), 1);
    // The channel's "not implemented" answer is not null, so show() stores its text, and the check
    // still recognises it in that form.
    EXPECT_TRUE(MethodChannel::isNotImplemented(events[0]));
}

TEST_F(NativeMenuPluginTest, ANewMenuClosesAndAnswersTheOpenOneFirst) {
    show(itemsArgument({entry("First")}));
    QMenu* first = plugin.openMenu();
    show(itemsArgument({entry("Second"), entry("Third")}));
    // The first call is answered within the second show, before any events are processed. The
    // later "chose 1" is a position in the second list, where "Third" is at 1.
    EXPECT_EQ(events, QStringList({"closed"}));
    QMenu* second = plugin.openMenu();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    click(second, second->actions()[1]);
    EXPECT_EQ(events, QStringList({"closed", "chose 1", "closed"}));
}

// Joins both ends: NativeMenu sends the items over the fixture's channel, the plug-in shows them,
// and the reported position 2, divider counted, picks the callback to run.
TEST_F(NativeMenuPluginTest, AppsMenuRunsTheEntryTheUserClicks) {
    NativeMenu::setChannel(channel);
    QStringList ran;
    QList<MenuItem> items{
        {icons::playArrowRounded(), QStringLiteral("Play Now"), [&ran] { ran.append("Play Now"); }},
        MenuItem::divider(),
        {std::nullopt, QStringLiteral("Song Info"), [&ran] { ran.append("Song Info"); }},
    };
    // A QCoro task starts running when it is called, so the menu is already open on the next line.
    // The task is kept to check that it finishes after the menu closes.
    QCoro::Task<> shown = NativeMenu::show(items);
    QMenu* menu = plugin.openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 3);
    click(menu, menu->actions()[2]);
    EXPECT_EQ(ran, QStringList({"Song Info"}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown.isReady());
    // The channel is set through a static call and would outlast this test, so it is taken back
    // before the fixture goes.
    NativeMenu::setChannel(nullptr);
}
