// The program-wide keys in a real Qt Quick window: Space plays or pauses once per press
// wherever the focus is (a clicked button, a text field the user has left), types in text
// fields, ignores auto-repeat;
// F11 and Escape change full screen only on the lyrics page; Shift and Control are kept.

#include "playback_fixture.h"
#include "qml_test_view.h"

#include "playback/keyboard_handler.h"
#include "playback/playback_hooks.h"
#include "settings/view_state.h"
#include "views/text_field_focus.h"

#include <QKeyEvent>
#include <QTest>

#include <functional>

using namespace vestrel;
using namespace vestrel::test;

namespace {

// Keys travel up from the focused item through its parents while nobody takes them.
const QByteArray kContent = R"(
import QtQuick
import QtQuick.Controls
Item {
    Item {
        Keys.onPressed: (event) => event.accepted = false
        Item {
            Keys.onPressed: (event) => event.accepted = false
            Item { objectName: "plain"; width: 10; height: 10 }
        }
    }
    Button { objectName: "button"; y: 50; text: "B"; property int presses: 0; onClicked: presses++ }
    TextField { objectName: "field"; y: 150; width: 200 }
}
)";

// As the program's pages: a search field that reports its focus, a play button, and an
// empty area of the page.
const QByteArray kPage = R"(
import QtQuick
import QtQuick.Controls
import Vestrel
Item {
    TextField {
        id: search
        objectName: "search"
        width: 200
        onActiveFocusChanged: TextFieldFocus.refresh(search)
    }
    Button { objectName: "play"; y: 60; text: "Play"; property int presses: 0; onClicked: presses++ }
    Rectangle { objectName: "empty"; y: 200; width: 400; height: 200; color: "grey" }
}
)";

class Keyboard : public PlaybackFixture {
protected:
    void SetUp() override {
        PlaybackFixture::SetUp();
        keyboardInit();
        KeyboardHandler::instance().setEngine(engine.get());
    }
    void TearDown() override {
        KeyboardHandler::instance().setEngine(nullptr);
        isTextFieldFocused() = false;
        isShiftHeld() = isCtrlHeld() = false;
        isLyricsPageOpen().setValue(false);
        PlaybackFixture::TearDown();
    }

    void focus(QmlTestView& view, const char* name) {
        QQuickItem* item = view.find(QString::fromLatin1(name));
        ASSERT_NE(item, nullptr);
        item->forceActiveFocus();
        ASSERT_TRUE(item->hasActiveFocus());
    }
    qsizetype toggles() const {
        return player->calls.filter(QStringLiteral("play")).size() +
               player->calls.filter(QStringLiteral("pause")).size();
    }
};

TEST_F(Keyboard, OneSpacePressTogglesOnceAndTextFieldsAndRepeatsDoNothing) {
    QmlTestView view(kContent);
    ASSERT_TRUE(view.ok());

    focus(view, "plain");
    QTest::keyClick(&view.window(), Qt::Key_Space);
    EXPECT_EQ(toggles(), 0);  // an empty queue

    const SongList songs = addSongs(1);
    run(engine->replaceQueue(songs, 0));

    // The press climbs through three items that leave it alone.
    QTest::keyClick(&view.window(), Qt::Key_Space);
    EXPECT_TRUE(engine->isPlayingNotifier().value());
    EXPECT_EQ(toggles(), 1);

    // A focused button is not pressed by it: one press, one toggle.
    focus(view, "button");
    QTest::keyClick(&view.window(), Qt::Key_Space);
    EXPECT_FALSE(engine->isPlayingNotifier().value());
    EXPECT_EQ(toggles(), 2);
    EXPECT_EQ(view.find("button")->property("presses").toInt(), 0);

    // Holding Space: the repeats do nothing.
    focus(view, "plain");
    QTest::keyPress(&view.window(), Qt::Key_Space);
    for (int i = 0; i < 3; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QCoreApplication::sendEvent(&view.window(), &repeat);
    }
    QTest::keyRelease(&view.window(), Qt::Key_Space);
    EXPECT_EQ(toggles(), 3);

    // In a text field Space types.
    focus(view, "field");
    QTest::keyClick(&view.window(), Qt::Key_Space);
    EXPECT_EQ(view.find("field")->property("text").toString(), " ");
    // And while a search field says it has the focus.
    focus(view, "plain");
    KeyboardHandler::instance().setTextFieldFocused(true);
    QTest::keyClick(&view.window(), Qt::Key_Space);
    EXPECT_EQ(toggles(), 3);
}

TEST_F(Keyboard, SpaceTogglesOnceAfterAClickOnAButtonAndAfterLeavingASearchField) {
    QmlTestView view(kPage);
    ASSERT_TRUE(view.ok());
    const SongList songs = addSongs(1);
    run(engine->replaceQueue(songs, 0));
    QQuickItem* search = view.find(QStringLiteral("search"));
    QQuickItem* play = view.find(QStringLiteral("play"));
    ASSERT_TRUE(search && play);

    struct Step {
        const char* what;
        std::function<void()> act;
        qsizetype toggles;  // after the step and one Space
        QString searchText;
        int buttonPresses;  // the clicks only: Space never presses the button as well
    };
    const Step steps[] = {
        {"a click on the play button", [&] { view.click(play); }, 1, QString(), 1},
        {"typing in the search field",
         [&] {
             view.click(search);
             QTest::keyClick(&view.window(), Qt::Key_A);
             QTest::keyClick(&view.window(), Qt::Key_B);
         },
         1, QStringLiteral("ab "), 1},
        {"a click on an empty part of the page", [&] { view.click(view.find(QStringLiteral("empty"))); }, 2,
         QStringLiteral("ab "), 1},
        {"back in the field", [&] { view.click(search); }, 2, QStringLiteral("ab  "), 1},
        {"a click on the play button from the field", [&] { view.click(play); }, 3, QStringLiteral("ab  "), 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        QCoreApplication::processEvents();  // a user's next key comes later
        QTest::keyClick(&view.window(), Qt::Key_Space);
        EXPECT_EQ(toggles(), step.toggles);
        EXPECT_EQ(search->property("text").toString(), step.searchText);
        EXPECT_EQ(TextFieldFocus::instance().focused(), search->hasActiveFocus());
        EXPECT_EQ(play->property("presses").toInt(), step.buttonPresses);
    }
}

TEST_F(Keyboard, FullScreenKeysOnlyOnTheLyricsPage) {
    struct Case {
        const char* name;
        Qt::Key key;
        bool lyricsPage;
        bool maximized;
        bool fullScreen;
        QList<bool> expected;  // the full-screen requests
    };
    const Case cases[] = {
        {"F11 without the lyrics page", Qt::Key_F11, false, false, false, {}},
        {"F11 on the lyrics page", Qt::Key_F11, true, false, false, {true}},
        {"F11 on the lyrics page, maximised", Qt::Key_F11, true, true, false, {}},
        {"Escape in full screen on the lyrics page", Qt::Key_Escape, true, false, true, {false}},
        {"Escape on the lyrics page, not full screen", Qt::Key_Escape, true, false, false, {}},
        {"Escape in full screen without the lyrics page", Qt::Key_Escape, false, false, true, {}},
    };
    QmlTestView view(kContent);
    ASSERT_TRUE(view.ok());
    focus(view, "button");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<bool> requests;
        PlaybackHooks& hooks = playbackHooks();
        hooks.isWindowMaximized = [&] { return c.maximized; };
        hooks.isWindowFullScreen = [&] { return c.fullScreen; };
        hooks.setWindowFullScreen = [&](bool on) { requests.append(on); };
        isLyricsPageOpen().setValue(c.lyricsPage);
        QTest::keyClick(&view.window(), c.key);
        EXPECT_EQ(requests, c.expected);
    }
}

TEST_F(Keyboard, ShiftAndControlAreHeldUntilReleased) {
    QmlTestView view(kContent);
    ASSERT_TRUE(view.ok());
    focus(view, "plain");
    for (const auto& [key, held] : {std::pair{Qt::Key_Shift, &isShiftHeld}, {Qt::Key_Control, &isCtrlHeld}}) {
        QTest::keyPress(&view.window(), key);
        EXPECT_TRUE(held());
        QTest::keyRelease(&view.window(), key);
        EXPECT_FALSE(held());
    }
}

}  // namespace
