// Dialogs resolve with the user's choice, and with none when a tap outside the panel
// closes them; the standard dialogs map "none" to false and to the empty text. Driven in
// a real Qt Quick window as a user would: clicks on the buttons, typing, a tap outside.

#include "dialog_driver.h"
#include "model_tester.h"
#include "scoped_value.h"
#include "settings/view_state.h"
#include "shell/dialog_panel_motion.h"
#include "shell/dialogs.h"
#include "shell/gamepad_input_layer.h"

#include <gtest/gtest.h>
#include <QTest>

#include <cmath>
#include <optional>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

const QByteArray kWindow = R"(
    import QtQuick
    import Vestrel
    GamepadInputLayer {
        objectName: "inputLayer"
        focus: true
        Rectangle { id: pages; anchors.fill: parent; color: "#202124" }
        DialogLayer { anchors.fill: parent; backdropSource: pages }
        property var qmlResult: "pending"
        function confirmFromQml(title) {
            Dialogs.showConfirmDialog(title).then(result => qmlResult = result)
        }
    })";

class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(view.ok()); }

    QQuickItem* openPanel() { return test::waitForOpenDialogPanel(view); }
    bool allClosed() { return test::waitUntilDialogsGone(view); }
    void tapOutside(const QQuickItem* panel) { test::tapOutsideDialogPanel(view, panel); }

    ScopedValue<std::chrono::milliseconds> fastTransition{Dialogs::transitionDuration, 20ms};
    test::QmlTestView view{kWindow};
    const test::ModelTester requestsTester = test::testModel(&Dialogs::instance());
};

}  // namespace

TEST_F(DialogsTest, ConfirmResolvesWithTheChoice) {
    struct Case {
        const char* press;  // objectName of the button, or "" for a tap outside
        bool expected;
    };
    for (const Case& c : {Case{"confirmButton", true}, Case{"cancelButton", false}, Case{"", false}}) {
        SCOPED_TRACE(c.press);
        std::optional<bool> result;
        auto running = test::keepResult(showConfirmDialog(QStringLiteral("Delete playlist")), &result);
        QQuickItem* panel = openPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(result.has_value());
        ASSERT_NE(view.find("dialogTitle"), nullptr);
        EXPECT_EQ(view.find("dialogTitle")->property("text").toString(), "Delete playlist");
        if (*c.press)
            view.click(view.find(c.press));
        else
            tapOutside(panel);
        // The task completes when the dialog closes; the panel leaves after its transition.
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 1000));
        EXPECT_EQ(*result, c.expected);
        EXPECT_TRUE(allClosed());
    }
}

TEST_F(DialogsTest, InputGivesTheTextAsTypedOrNothing) {
    struct Case {
        const char* typed;
        bool confirm;
        const char* expected;
    };
    for (const Case& c : {Case{"  My list ", true, "  My list "}, Case{"", true, ""}, Case{"typed", false, ""}}) {
        SCOPED_TRACE(c.typed);
        std::optional<QString> result;
        auto running = test::keepResult(getInputTextDialog(QStringLiteral("Create Playlist")), &result);
        QQuickItem* panel = openPanel();
        ASSERT_NE(panel, nullptr);
        // The field has the focus as the dialog opens: typing goes straight into it.
        for (const char* key = c.typed; *key; ++key)
            QTest::keyClick(&view.window(), *key);
        if (c.confirm)
            view.click(view.find("confirmButton"));
        else
            tapOutside(panel);
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 1000));
        EXPECT_EQ(*result, QString::fromUtf8(c.expected));
        EXPECT_TRUE(allClosed());
    }
}

TEST_F(DialogsTest, AnyContentClosesWithItsValueAndQmlCanAwaitToo) {
    QQmlComponent content(view.window().engine());
    content.setData(R"(
        import QtQuick
        import Vestrel
        Rectangle {
            property DialogRequest dialog
            property string word
            implicitWidth: 200; implicitHeight: 120; color: "transparent"
            MouseArea { objectName: "pick"; anchors.fill: parent; onClicked: dialog.close({picked: word}) }
        })",
                    QUrl(QStringLiteral("qrc:/qt/qml/Vestrel/test/Picker.qml")));
    ASSERT_TRUE(content.isReady()) << content.errorString().toStdString();

    std::optional<std::optional<QVariant>> result;
    QVariantMap properties{{QStringLiteral("word"), QStringLiteral("blue")}};
    auto running = test::keepResult(showAnimationDialog(&content, properties), &result);
    openPanel();
    view.click(view.find("pick"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 1000));
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ((*result)->toMap().value("picked").toString(), "blue");
    EXPECT_TRUE(allClosed());

    // Content that cannot be built closes the dialog at once, without a value.
    result.reset();
    const QUrl missing(QStringLiteral("qrc:/qt/qml/Vestrel/qml/NoSuchContent.qml"));
    auto broken = test::keepResult(showAnimationDialog(missing), &result);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 1000));
    EXPECT_FALSE(result->has_value());
    EXPECT_TRUE(allClosed());

    // From QML: the same dialog as a task whose `then` gets the choice.
    QMetaObject::invokeMethod(view.root(), "confirmFromQml", Q_ARG(QVariant, QStringLiteral("Clear")));
    QQuickItem* panel = openPanel();
    tapOutside(panel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.root()->property("qmlResult") != QVariant("pending"); }, 1000));
    EXPECT_EQ(view.root()->property("qmlResult"), QVariant(false));
    EXPECT_TRUE(allClosed());
}

TEST_F(DialogsTest, GamepadAndKeysActOnTheDialog) {
    auto* layer = qobject_cast<GamepadInputLayer*>(view.find("inputLayer"));
    ASSERT_NE(layer, nullptr);

    // In the big-picture form the focus starts on Cancel: activate right away chooses it.
    viewModeNotifier().setValue(ViewMode::bigPicture);
    std::optional<bool> result;
    auto first = test::keepResult(showConfirmDialog(QStringLiteral("Leave")), &result);
    test::waitForOpenDialogPanel(view);
    viewModeNotifier().setValue(ViewMode::normal);
    layer->deliver(Gamepad::Activate);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 1000));
    EXPECT_FALSE(*result);
    EXPECT_TRUE(allClosed());

    // Dismiss (a controller's back button, or Escape) closes a dialog without a value;
    // inside the text field it first leaves the field.
    std::optional<QString> text;
    auto second = test::keepResult(getInputTextDialog(QStringLiteral("Rename")), &text);
    test::waitForOpenDialogPanel(view);
    QTest::keyClick(&view.window(), 'x');
    QTest::keyClick(&view.window(), Qt::Key_Escape);
    EXPECT_FALSE(view.find("customTextField")->hasActiveFocus());
    EXPECT_FALSE(text.has_value());
    layer->deliver(Gamepad::Dismiss);
    ASSERT_TRUE(QTest::qWaitFor([&] { return text.has_value(); }, 1000));
    EXPECT_EQ(*text, QString());
    EXPECT_TRUE(allClosed());
}

TEST(DialogsWithoutWindow, CloseAtOnceWithoutAValue) {
    ASSERT_FALSE(Dialogs::instance().hasLayer());
    std::optional<bool> result;
    auto running = test::keepResult(showConfirmDialog(QStringLiteral("Nowhere")), &result);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
}

TEST(DialogPanelMotion, MovesOnlyWhileAKeyboardShowsAndWithinItsRange) {
    DialogPanelMotion motion;
    motion.setProperty("windowHeight", 800.0);
    motion.setProperty("panelHeight", 300.0);
    // No keyboard: drags do nothing.
    motion.dragUpdate(-100);
    EXPECT_EQ(motion.offset(), 0);

    // A 300-high keyboard: the lower edge may rise to 30 above it, offset -80.
    motion.setKeyboardHeight(300);
    EXPECT_EQ(motion.minOffset(), 800 / 2 - 300 - 300 / 2 - 30);
    motion.dragUpdate(-50);
    EXPECT_EQ(motion.offset(), -50);
    motion.dragUpdate(-50);  // crosses the limit at full speed, beyond it at 0.15
    EXPECT_EQ(motion.offset(), -100);
    motion.dragUpdate(-100);
    EXPECT_DOUBLE_EQ(motion.offset(), -115);
    motion.dragEnd();
    EXPECT_EQ(motion.offset(), -80);
    // Below the centre it resists and springs back.
    motion.dragUpdate(80);
    motion.dragUpdate(40);
    motion.dragUpdate(40);
    EXPECT_DOUBLE_EQ(motion.offset(), 46);
    motion.dragEnd();
    EXPECT_EQ(motion.offset(), 0);

    // Hiding the keyboard returns the panel to the centre.
    motion.dragUpdate(-60);
    motion.setKeyboardHeight(0);
    EXPECT_EQ(motion.offset(), 0);
}
