// The input layer in a real window: spatial focus moves on a small screen, the text-field,
// interceptor and route rules, activation, scrolling, keyboard keys and held input that ends
// when its controller goes.

#include "shell/gamepad_input_layer.h"
#include "shell/gamepad_source.h"
#include "shell/spatial_focus.h"

#include "qt_printers.h"
#include "scoped_value.h"

#include <gtest/gtest.h>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>

using namespace vestrel;
using namespace std::chrono_literals;
using B = GamepadButton;
using E = GamepadEvent;

namespace {

// A 3 x 3 grid of buttons b0..b8 (80 x 40, 10 apart, from 20,20), items that must be
// skipped (disabled, transparent), a wide button below the grid, a button to the side, a
// clipped list whose third row lies outside its clip, a text field and a boundary item.
constexpr auto kScreen = R"(
import QtQuick
import QtQuick.Controls
import Vestrel

Item {
    id: root
    width: 600; height: 520
    property var seen: []
    property int activations: 0

    GamepadInputLayer {
        objectName: "layer"
        anchors.fill: parent

        Grid {
            x: 20; y: 20; columns: 3; spacing: 10
            Repeater {
                model: 9
                Button { objectName: "b" + index; width: 80; height: 40; text: index }
            }
        }
        Button { objectName: "off"; x: 110; y: 180; width: 80; height: 40; enabled: false }
        Button { objectName: "ghost"; x: 20; y: 180; width: 80; height: 40; opacity: 0 }
        Button { objectName: "wide"; x: 20; y: 240; width: 260; height: 40 }
        Button {
            objectName: "side"; x: 400; y: 70; width: 80; height: 40
            FocusHighlight { objectName: "sideHighlight" }
        }
        Button { objectName: "check"; x: 400; y: 20; width: 80; height: 40; checkable: true }

        Flickable {
            objectName: "list"
            x: 400; y: 200; width: 100; height: 90
            clip: true
            contentWidth: width
            contentHeight: rows.height
            Column {
                id: rows
                spacing: 20
                Repeater {
                    model: 5
                    Button { objectName: "row" + index; width: 100; height: 40 }
                }
            }
        }

        TextField { objectName: "field"; x: 20; y: 320; width: 200; height: 40 }

        Item {
            objectName: "boundary"
            x: 0; y: 400; width: 300; height: 60
            Gamepad.focusBoundary: true
            Gamepad.onIntentReceived: (event) => {
                root.seen = root.seen.concat([event.intent])
                if (event.intent === Gamepad.Dismiss)
                    event.accepted = true
            }
            Button { objectName: "in0"; x: 20; y: 10; width: 80; height: 40 }
            Rectangle {
                objectName: "in1"; x: 110; y: 10; width: 80; height: 40
                activeFocusOnTab: true
                Gamepad.onActivated: root.activations += 1
            }
        }
    }
}
)";

// By the item tree: items a Repeater or a view creates are not QObject children of the root.
QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

class GamepadInputLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("Screen.qml")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kScreen);
        file.close();
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->setSource(QUrl::fromLocalFile(file.fileName()));
        ASSERT_EQ(view->status(), QQuickView::Ready) << view->errors().value(0).toString().toStdString();
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        layer = item<GamepadInputLayer>("layer");
        ASSERT_NE(layer, nullptr);
        layer->setSource(&source);
        QObject::connect(layer, &GamepadInputLayer::popRouteRequested, [this] { ++pops; });
    }

    template <typename T = QQuickItem>
    T* item(const char* name) const {
        return qobject_cast<T*>(findItem(view->rootObject(), QString::fromLatin1(name)));
    }
    QString focusedName() const {
        const QQuickItem* focused = view->activeFocusItem();
        return focused ? focused->objectName() : QString();
    }
    void focus(const char* name) {
        item(name)->forceActiveFocus();
        ASSERT_EQ(focusedName(), QString::fromLatin1(name));
    }
    void press(B button) {
        emit source.eventReceived(E::down(button));
        emit source.eventReceived(E::up(button));
    }
    QString next(const char* from, FocusDirection direction) const {
        QQuickItem* start = from ? item(from) : nullptr;
        QQuickItem* scope = start ? SpatialFocus::scopeOf(start) : layer;
        QQuickItem* found = SpatialFocus::next(scope, start, direction);
        return found ? found->objectName() : QStringLiteral("(none)");
    }

    QTemporaryDir dir;
    std::unique_ptr<QQuickView> view;
    GamepadInputLayer* layer = nullptr;
    GamepadSource source;
    int pops = 0;
};

}  // namespace

TEST_F(GamepadInputLayerTest, SpatialFocusPicksTheNearestFocusableItemInTheDirection) {
    using D = FocusDirection;
    struct Case {
        const char* from;
        D direction;
        const char* expected;
    };
    const Case cases[] = {
        {"b4", D::Up, "b1"},
        {"b4", D::Down, "b7"},
        {"b4", D::Left, "b3"},
        {"b4", D::Right, "b5"},
        {"b0", D::Up, "(none)"},
        {"b0", D::Left, "(none)"},
        // In the same rows first, even when something else is nearer.
        {"b5", D::Right, "side"},
        {"b2", D::Right, "check"},
        // The disabled and the transparent button below the grid are skipped.
        {"b6", D::Down, "wide"},
        {"b8", D::Down, "wide"},
        {"wide", D::Up, "b7"},
        {"side", D::Down, "row0"},
        // A row cut by the list's clip counts; the third row, nearer than the field, lies
        // wholly outside the clip.
        {"row0", D::Down, "row1"},
        {"row1", D::Down, "field"},
        {"wide", D::Down, "field"},
        // A focus boundary keeps the search inside it.
        {"in1", D::Left, "in0"},
        {"in0", D::Up, "(none)"},
        // Entering with nothing focused.
        {nullptr, D::Down, "b0"},
        {nullptr, D::Right, "b0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from ? c.from : "nothing") + " " + std::to_string(static_cast<int>(c.direction)));
        EXPECT_EQ(next(c.from, c.direction), QString::fromLatin1(c.expected));
    }
}

TEST_F(GamepadInputLayerTest, ControllerAndKeysMoveFocusActivateAndDismiss) {
    focus("b4");
    press(B::DpadRight);
    EXPECT_EQ(focusedName(), "b5");
    // Moved as by keyboard, so the control shows its focus highlight.
    EXPECT_TRUE(item("b5")->property("visualFocus").toBool());
    EXPECT_TRUE(Gamepad::alwaysHighlightFocus());

    press(B::LeftShoulder);
    EXPECT_EQ(focusedName(), "b4");
    emit source.eventReceived(E::axisMoved(GamepadAxis::LeftY, 0.5));
    emit source.eventReceived(E::axisMoved(GamepadAxis::LeftY, 0));
    EXPECT_EQ(focusedName(), "b1");

    QTest::keyClick(view.get(), Qt::Key_Down);
    EXPECT_EQ(focusedName(), "b4");
    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_EQ(focusedName(), "b3");
    // With a modifier the arrow is someone else's (range selection).
    QTest::keyClick(view.get(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(focusedName(), "b3");

    QSignalSpy clicked(item("b3"), SIGNAL(clicked()));
    press(B::A);
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(clicked.count(), 2);

    focus("check");
    press(B::A);
    EXPECT_TRUE(item("check")->property("checked").toBool());

    // Dismiss asks for a route to be popped and does nothing else.
    press(B::B);
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(pops, 2);
    EXPECT_EQ(focusedName(), "check");
    // Backspace and the Back key go back as Escape does.
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    QTest::keyClick(view.get(), Qt::Key_Back);
    EXPECT_EQ(pops, 4);
}

// A list and a grid that create their rows as they scroll, two rows high: focus moves step
// their current row as their arrow keys do, so they reach rows not created yet, and leave
// at either end.
TEST(GamepadInputLayerViews, FocusMovesStepListsAndGridsThroughRowsNotCreatedYet) {
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(view.engine());
    component.setData(R"(
        import QtQuick
        import Vestrel
        Item {
            width: 400; height: 300
            GamepadInputLayer {
                objectName: "layer"
                anchors.fill: parent
                Rectangle { objectName: "above"; x: 20; y: 0; width: 60; height: 20; activeFocusOnTab: true }
                ListView {
                    objectName: "list"
                    x: 20; y: 30; width: 60; height: 80
                    clip: true
                    cacheBuffer: 0
                    highlightFollowsCurrentItem: false
                    model: 300
                    delegate: Rectangle {
                        objectName: "row" + index
                        width: 60; height: 40
                        activeFocusOnTab: true
                        focus: ListView.isCurrentItem
                    }
                }
                Rectangle { objectName: "below"; x: 20; y: 120; width: 60; height: 20; activeFocusOnTab: true }
                GridView {
                    objectName: "grid"
                    x: 200; y: 30; width: 120; height: 80
                    clip: true
                    cacheBuffer: 0
                    cellWidth: 40; cellHeight: 40
                    model: 300
                    delegate: FocusScope {
                        width: 40; height: 40
                        focus: GridView.isCurrentItem
                        Rectangle { objectName: "cell" + index; anchors.fill: parent; focus: true; activeFocusOnTab: true }
                    }
                }
            }
        })",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* rootItem = qobject_cast<QQuickItem*>(root.get());
    rootItem->setParentItem(view.contentItem());
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    auto* layer = qobject_cast<GamepadInputLayer*>(findItem(rootItem, QStringLiteral("layer")));
    GamepadSource source;
    layer->setSource(&source);
    const auto press = [&](B button) {
        emit source.eventReceived(E::down(button));
        emit source.eventReceived(E::up(button));
    };
    const auto focusedName = [&] {
        const QQuickItem* focused = view.activeFocusItem();
        return focused ? focused->objectName() : QString();
    };
    QQuickItem* list = findItem(rootItem, QStringLiteral("list"));

    findItem(rootItem, QStringLiteral("row0"))->forceActiveFocus();
    for (int i = 0; i < 40; ++i)
        press(B::DpadDown);
    EXPECT_EQ(focusedName(), "row40");
    EXPECT_EQ(list->property("currentIndex").toInt(), 40);
    for (int i = 0; i < 40; ++i)
        press(B::DpadUp);
    EXPECT_EQ(focusedName(), "row0");
    press(B::DpadUp);
    EXPECT_EQ(focusedName(), "above");

    findItem(rootItem, QStringLiteral("cell0"))->forceActiveFocus();
    for (int i = 0; i < 30; ++i)
        press(B::DpadDown);
    press(B::DpadRight);
    EXPECT_EQ(focusedName(), "cell91");
    press(B::DpadLeft);
    press(B::DpadLeft);
    EXPECT_EQ(focusedName(), "cell89");
    for (int i = 0; i < 29; ++i)
        press(B::DpadUp);
    EXPECT_EQ(focusedName(), "cell2");
    // Above the first row the move leaves the grid.
    press(B::DpadUp);
    EXPECT_FALSE(focusedName().startsWith(QStringLiteral("cell")));
}

TEST_F(GamepadInputLayerTest, AfterAnyIntentFocusHighlightsShowAlsoForMouseFocus) {
    Gamepad::setAlwaysHighlightFocus(false);
    auto* highlight = item("sideHighlight");
    item("side")->forceActiveFocus(Qt::TabFocusReason);
    EXPECT_TRUE(highlight->isVisible());
    focus("b0");
    EXPECT_FALSE(highlight->isVisible());
    item("side")->forceActiveFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(highlight->isVisible());
    press(B::X);
    EXPECT_FALSE(highlight->isVisible());
    press(B::A);
    EXPECT_TRUE(highlight->isVisible());
    focus("b0");
    item("side")->forceActiveFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(highlight->isVisible());
}

TEST_F(GamepadInputLayerTest, DismissInATextFieldLeavesTheFieldAndEndsThere) {
    focus("field");
    press(B::DpadUp);
    QTest::keyClick(view.get(), Qt::Key_Up);
    EXPECT_EQ(focusedName(), "field");

    press(B::B);
    EXPECT_FALSE(item("field")->hasActiveFocus());
    EXPECT_EQ(pops, 0);
    // The focus is the layer's again, so a move can enter the screen.
    EXPECT_TRUE(layer->hasActiveFocus());
    press(B::DpadDown);
    EXPECT_EQ(focusedName(), "b0");

    press(B::B);
    EXPECT_EQ(pops, 1);

    // By keyboard too.
    focus("field");
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_FALSE(item("field")->hasActiveFocus());
    EXPECT_EQ(pops, 1);
}

TEST_F(GamepadInputLayerTest, InterceptorsDecideBeforeTheGlobalRule) {
    focus("in1");
    press(B::B);
    EXPECT_EQ(pops, 0);
    press(B::A);
    EXPECT_EQ(view->rootObject()->property("activations").toInt(), 1);
    press(B::DpadLeft);
    EXPECT_EQ(focusedName(), "in0");
    const QVariantList seen = view->rootObject()->property("seen").toList();
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].toInt(), Gamepad::Dismiss);
    EXPECT_EQ(seen[1].toInt(), Gamepad::Activate);
    EXPECT_EQ(seen[2].toInt(), Gamepad::FocusLeft);
}

TEST_F(GamepadInputLayerTest, NothingFocusedDropsAllButFocusMovesAndBack) {
    layer->forceActiveFocus();
    QSignalSpy clicked(item("b0"), SIGNAL(clicked()));
    press(B::A);
    emit source.eventReceived(E::axisMoved(GamepadAxis::RightY, -0.5));
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(pops, 0);
    // Back closes the page on top without a focused control.
    press(B::B);
    EXPECT_EQ(pops, 1);
    press(B::DpadRight);
    EXPECT_EQ(focusedName(), "b0");
}

TEST_F(GamepadInputLayerTest, ScrollsTheNearestListAndBringsFocusedRowsIntoView) {
    auto* list = item("list");
    focus("row0");
    // The second row is cut by the clip: moving there scrolls it into view.
    press(B::DpadDown);
    EXPECT_EQ(focusedName(), "row1");
    EXPECT_DOUBLE_EQ(list->property("contentY").toDouble(), 10);

    // One line per push of the right stick, kept within the list.
    list->setProperty("contentY", 0);
    for (const double expected : {50.0, 100.0, 150.0, 190.0}) {
        emit source.eventReceived(E::axisMoved(GamepadAxis::RightY, -0.8));
        emit source.eventReceived(E::axisMoved(GamepadAxis::RightY, 0));
        EXPECT_DOUBLE_EQ(list->property("contentY").toDouble(), expected);
    }
    emit source.eventReceived(E::axisMoved(GamepadAxis::RightY, 0.8));
    EXPECT_DOUBLE_EQ(list->property("contentY").toDouble(), 140);
}

TEST_F(GamepadInputLayerTest, HeldInputRepeatsUntilItsControllerIsRemoved) {
    ScopedValue firstDelay(GamepadIntentMapper::firstRepeatDelay, 40ms);
    ScopedValue interval(GamepadIntentMapper::repeatInterval, 20ms);
    QSignalSpy delivered(layer, &GamepadInputLayer::intentDelivered);
    emit source.eventReceived(E::added(4));
    focus("b0");
    emit source.eventReceived(E::down(B::DpadRight, 4));
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.count() >= 3; }, 5000));
    EXPECT_EQ(focusedName(), "check");

    emit source.eventReceived(E::removed(4));
    const int atRemoval = delivered.count();
    QTest::qWait(120);
    EXPECT_EQ(delivered.count(), atRemoval);
    EXPECT_FALSE(layer->mapper().isRepeating());

    // Leaving the window also ends a hold.
    emit source.eventReceived(E::down(B::DpadDown, 5));
    EXPECT_TRUE(layer->mapper().isRepeating());
    layer->setParentItem(nullptr);
    EXPECT_FALSE(layer->mapper().isRepeating());
}
