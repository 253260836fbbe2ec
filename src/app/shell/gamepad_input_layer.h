#pragma once
// The input layer around the first screen: it turns controller events (through
// `GamepadIntentMapper`) and the arrow, Enter, Escape, Backspace and Back keys that no control of the window
// took (dialogs and popups included) into intents, and carries each out on the control that has the keyboard focus:
//
//   1. Resolve the target: the focused control. When nothing has focus, focus moves start
//      from the layer itself (so that they can enter the screen), dismiss goes on from the
//      layer (so that Escape and Back always close the page on top) and other intents drop.
//   2. Dismiss while a text field has focus takes the focus from the field and ends there,
//      so that a controller alone can always leave a field.
//   3. Interceptors: every item from the target up that has a `Gamepad.onIntentReceived`
//      handler, innermost first, may consume the intent.
//   4. Global rule: from the first intent on, focus highlights always show; dismiss asks for
//      the top route of the application navigator to be popped (`popRouteRequested`), and
//      ends there.
//   5. Carry out: activate presses the focused control; focus moves go to the nearest
//      focusable item in their direction (never while a text field has focus); scrolls move
//      the nearest scrollable by one line.
//
// Controller input counts only while the window is active; when the window loses focus or
// the layer leaves it, every held input ends. Intents are delivered as intents, never as
// made-up key presses, so the program's own keyboard handler never sees them.

#include "shell/gamepad.h"
#include "shell/gamepad_intent_mapper.h"

#include <QPointer>
#include <QQuickItem>

class QKeyEvent;

namespace vestrel {

class GamepadSource;

class GamepadInputLayer : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    // One scroll step, in pixels.
    static constexpr double kScrollLine = 50;

    explicit GamepadInputLayer(QQuickItem* parent = nullptr);
    ~GamepadInputLayer() override;

    // The source that layers listen to unless given another with setSource.
    static void setDefaultSource(GamepadSource* source);

    void setSource(GamepadSource* source);
    const GamepadIntentMapper& mapper() const { return m_mapper; }

    // Runs one intent through the steps above; true when something took it.
    bool deliver(Gamepad::Intent intent);

signals:
    // Every intent that reaches the layer, before anything takes it.
    void intentDelivered(vestrel::Gamepad::Intent intent);
    // Whoever owns the application navigator pops its top route (a dialog, sheet or pushed
    // page; never the root page) when it has one to pop.
    void popRouteRequested();

protected:
    void componentComplete() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    QQuickItem* focusedItem() const;
    // Home, End, Page Up and Page Down that no control took move the list in view
    // (SpatialFocus::listForKeys).
    bool moveListByKey(const QKeyEvent& key);
    void onGamepadEvent(const GamepadEvent& event);
    bool carryOut(Gamepad::Intent intent, QQuickItem* focused);
    bool moveFocus(Gamepad::Intent intent, QQuickItem* focused);

    GamepadIntentMapper m_mapper;
    QPointer<GamepadSource> m_source;
    bool m_sourceChosen = false;
    QMetaObject::Connection m_sourceConnection;
    QMetaObject::Connection m_windowConnection;
    // The window's root item, where keys arrive that no control took.
    QPointer<QQuickItem> m_keyRoot;
};

}  // namespace vestrel
