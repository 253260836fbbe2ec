// The native menu channel seen from App, against a fake host that records each
// "showNativeMenu" call and answers or reports a choice when the test says so.

#include "await_task.h"
#include "qt_printers.h"

#include "shell/native_menu.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QImage>

using namespace vestrel;

namespace {

class FakeHost {
public:
    struct Call {
        QVariant arguments;
        MethodChannel::Reply reply;
    };

    FakeHost() {
        channel->setMethodCallHandler(
            MethodChannel::Side::Host,
            [this](const QString& method, const QVariant& arguments, MethodChannel::Reply reply) {
                if (method == QLatin1String(kShowNativeMenu))
                    calls.append({arguments, reply});
                else
                    reply(MethodChannel::notImplemented());
            });
        NativeMenu::setChannel(channel);
    }
    ~FakeHost() { NativeMenu::setChannel(nullptr); }

    QVariantList items(int call) const { return calls[call].arguments.toMap().value("items").toList(); }

    // Reports a choice as the host does; returns App's answer.
    QVariant choose(const QVariant& position) const {
        QVariant answer = QStringLiteral("no answer");
        channel->invokeMethod(MethodChannel::Side::Host, QString::fromLatin1(kOnMenuItemSelected), position,
                              [&answer](const QVariant& a) { answer = a; });
        return answer;
    }

    // Answers "showNativeMenu" of `call`: the menu has closed.
    void close(int call) {
        calls[call].reply(QVariant());
        QCoreApplication::processEvents();
    }

    std::shared_ptr<MethodChannel> channel = std::make_shared<MethodChannel>(QString::fromLatin1(kMenuChannel));
    QList<Call> calls;
};

// Play Now, Play Next, a divider, Song Info; each action appends its name to `ran`.
QList<MenuItem> songMenu(QStringList& ran) {
    const auto entry = [&ran](const QString& text, std::optional<IconGlyph> icon = std::nullopt) {
        return MenuItem{icon, text, [&ran, text] { ran.append(text); }};
    };
    return {entry("Play Now", icons::playArrowRounded()), entry("Play Next"), MenuItem::divider(), entry("Song Info")};
}

}  // namespace

TEST(NativeMenu, SendsEveryEntryAndRunsTheChosenOneBeforeCompleting) {
    FakeHost host;
    QStringList ran;
    QList<MenuItem> items = songMenu(ran);
    items.append(MenuItem::divider());  // a divider at the end is sent too
    QCoro::Task<> shown = NativeMenu::show(items);
    ASSERT_EQ(host.calls.size(), 1);
    const QVariantList sent = host.items(0);
    ASSERT_EQ(sent.size(), 5);
    for (const QVariant& entry : sent)
        EXPECT_EQ(entry.toMap().keys(), QStringList({"iconBytes", "isDivider", "text"}));
    EXPECT_EQ(sent[0].toMap()["text"], QStringLiteral("Play Now"));
    EXPECT_EQ(sent[0].toMap()["isDivider"], false);
    // Its icon as rendered so far: nothing until the icons are rendered (another test may
    // have rendered them already: the icon map is the whole process's).
    EXPECT_EQ(sent[0].toMap()["iconBytes"].toByteArray(), NativeMenu::iconMap().value(icons::playArrowRounded()));
    EXPECT_TRUE(sent[2].toMap()["text"].isNull());
    EXPECT_EQ(sent[2].toMap()["isDivider"], true);
    EXPECT_EQ(sent[4].toMap()["isDivider"], true);

    // The host counts the divider: Song Info is position 3.
    EXPECT_TRUE(host.choose(3).isNull());
    EXPECT_EQ(ran, QStringList({"Song Info"}));
    EXPECT_FALSE(shown.isReady());
    host.close(0);
    EXPECT_TRUE(shown.isReady());
}

TEST(NativeMenu, ChoicesThatNoEntryOfTheMenuAnswersAreIgnored) {
    FakeHost host;
    QStringList ran;
    // Positions outside the list, a divider, values that are no position, a second
    // choice, a choice after the answer, and other methods.
    QCoro::Task<> shown = NativeMenu::show(songMenu(ran));
    for (const QVariant& position : {QVariant(-1), QVariant(4), QVariant(qint64(1) << 40), QVariant(2),
                                     QVariant(QStringLiteral("1")), QVariant(1.0), QVariant()})
        EXPECT_TRUE(host.choose(position).isNull()) << position.toString().toStdString();
    EXPECT_TRUE(ran.isEmpty());
    host.close(0);
    EXPECT_TRUE(shown.isReady());
    host.choose(0);
    EXPECT_TRUE(ran.isEmpty());

    QCoro::Task<> again = NativeMenu::show(songMenu(ran));
    host.choose(qint64(1));
    host.choose(0);
    EXPECT_EQ(ran, QStringList({"Play Next"}));
    QVariant answer = QStringLiteral("no answer");
    host.channel->invokeMethod(MethodChannel::Side::Host, QStringLiteral("somethingElse"), 0,
                               [&answer](const QVariant& a) { answer = a; });
    EXPECT_TRUE(answer.isNull());
    EXPECT_EQ(ran.size(), 1);
    host.close(1);
    EXPECT_TRUE(again.isReady());
}

TEST(NativeMenu, AChoiceThatMayBelongToAnOlderMenuNeverRunsAnEntryOfANewerOne) {
    FakeHost host;
    QStringList older, newer;
    QCoro::Task<> first = NativeMenu::show(songMenu(older));
    QCoro::Task<> second = NativeMenu::show(songMenu(newer));
    ASSERT_EQ(host.calls.size(), 2);
    host.choose(0);
    EXPECT_TRUE(older.isEmpty());
    EXPECT_TRUE(newer.isEmpty());
    // Once the older menu is answered, the newer one is the only one open.
    host.close(0);
    EXPECT_TRUE(first.isReady());
    EXPECT_FALSE(second.isReady());
    host.choose(1);
    EXPECT_TRUE(older.isEmpty());
    EXPECT_EQ(newer, QStringList({"Play Next"}));
    host.close(1);
    EXPECT_TRUE(second.isReady());
}

TEST(NativeMenu, WithoutAHostOrAHandlerTheMenuCompletesAndRunsNothing) {
    QStringList ran;
    EXPECT_TRUE(NativeMenu::show(songMenu(ran)).isReady());
    // A channel whose host serves nothing answers "not implemented" at once.
    auto channel = std::make_shared<MethodChannel>(QString::fromLatin1(kMenuChannel));
    NativeMenu::setChannel(channel);
    QCoro::Task<> shown = NativeMenu::show(songMenu(ran));
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown.isReady());
    NativeMenu::setChannel(nullptr);
    EXPECT_TRUE(ran.isEmpty());
}

TEST(NativeMenu, RenderedIconsGoWithTheirEntriesFromThenOn) {
    // The rounded icon family is not installed here: its glyphs come from the plain family.
    test::awaitTask(NativeMenu::initIcons());
    for (const IconGlyph& glyph : NativeMenu::menuIcons())
        EXPECT_TRUE(NativeMenu::iconMap().contains(glyph)) << std::hex << uint(glyph.codePoint);
    EXPECT_FALSE(NativeMenu::iconToPng({QStringLiteral("No Such Font Family"), U'A'}));
    EXPECT_FALSE(NativeMenu::iconToPng({QStringLiteral("No Such Font Family"), icons::playArrowRounded().codePoint}));

    // A glyph of an installed font stands in for them.
    const IconGlyph note{QStringLiteral("DejaVu Sans"), U'\u266B'};
    const MenuItem item{note, QStringLiteral("Music"), {}};
    EXPECT_TRUE(NativeMenu::toMessage(item)["iconBytes"].isNull());
    ASSERT_TRUE(NativeMenu::iconToPng(note));
    const QImage image = QImage::fromData(NativeMenu::iconMap().value(note), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.height(), NativeMenu::kIconFontSize);
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    bool anyBlack = false;
    for (int y = 0; y < image.height() && !anyBlack; ++y)
        for (int x = 0; x < image.width() && !anyBlack; ++x)
            anyBlack = image.pixelColor(x, y).alpha() == 255 && image.pixelColor(x, y).value() == 0;
    EXPECT_TRUE(anyBlack);

    EXPECT_EQ(NativeMenu::toMessage(item)["iconBytes"].toByteArray(), NativeMenu::iconMap().value(note));
    EXPECT_EQ(
        NativeMenu::toMessage(MenuItem{icons::editRounded(), QStringLiteral("Edit"), {}})["iconBytes"].toByteArray(),
        NativeMenu::iconMap().value(icons::editRounded()));
}
