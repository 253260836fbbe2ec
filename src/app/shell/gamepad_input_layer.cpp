#include "shell/gamepad_input_layer.h"

#include "shell/gamepad_source.h"
#include "shell/spatial_focus.h"

#include <QtQml/qqml.h>
#include <QCursor>
#include <QKeyEvent>
#include <QQuickWindow>

#include <optional>

namespace vestrel {

namespace {

QPointer<GamepadSource>& defaultSource() {
    static QPointer<GamepadSource> source;
    return source;
}

bool isTextField(const QQuickItem* item) {
    return item && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"));
}

std::optional<FocusDirection> directionOf(Gamepad::Intent intent) {
    switch (intent) {
        case Gamepad::FocusUp:
            return FocusDirection::Up;
        case Gamepad::FocusDown:
            return FocusDirection::Down;
        case Gamepad::FocusLeft:
            return FocusDirection::Left;
        case Gamepad::FocusRight:
            return FocusDirection::Right;
        default:
            return std::nullopt;
    }
}

std::optional<Gamepad::Intent> intentOfKey(const QKeyEvent& event) {
    if (event.modifiers() & ~Qt::KeypadModifier)
        return std::nullopt;
    switch (event.key()) {
        case Qt::Key_Up:
            return Gamepad::FocusUp;
        case Qt::Key_Down:
            return Gamepad::FocusDown;
        case Qt::Key_Left:
            return Gamepad::FocusLeft;
        case Qt::Key_Right:
            return Gamepad::FocusRight;
        // Held keys repeat by the keyboard's own rate; activate and dismiss never repeat.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return event.isAutoRepeat() ? std::nullopt : std::optional(Gamepad::Activate);
        // Backspace and the Back key are the way back as Escape is (a text field keeps its
        // Backspace: keys reach this layer only when no control took them).
        case Qt::Key_Escape:
        case Qt::Key_Backspace:
        case Qt::Key_Back:
            return event.isAutoRepeat() ? std::nullopt : std::optional(Gamepad::Dismiss);
        default:
            return std::nullopt;
    }
}

// The list or grid whose current item `focused` is (or lies in, the delegate being a focus
// scope), when the view steps its current item with the arrow keys.
QQuickItem* steppingView(QQuickItem* focused) {
    for (QQuickItem* item = focused; item && item->parentItem(); item = item->parentItem()) {
        QQuickItem* contentItem = item->parentItem();
        QQuickItem* view = contentItem->parentItem();
        if (!view || !view->inherits("QQuickItemView") ||
            view->property("contentItem").value<QQuickItem*>() != contentItem)
            continue;
        const bool current = view->property("currentItem").value<QQuickItem*>() == item;
        const bool holdsFocus = item == focused || item->isFocusScope();
        return current && holdsFocus && view->property("keyNavigationEnabled").toBool() ? view : nullptr;
    }
    return nullptr;
}

// Moves a list's or grid's current item one step in `direction` the way its arrow keys do,
// so that the move reaches delegates not created yet; the new current item gets the focus.
// Null when the view has nothing that way (the move then leaves the view).
QQuickItem* stepView(QQuickItem* view, FocusDirection direction) {
    const char* method = nullptr;
    if (view->inherits("QQuickGridView")) {
        method = direction == FocusDirection::Up     ? "moveCurrentIndexUp"
                 : direction == FocusDirection::Down ? "moveCurrentIndexDown"
                 : direction == FocusDirection::Left ? "moveCurrentIndexLeft"
                                                     : "moveCurrentIndexRight";
    } else {
        const bool horizontal = view->property("orientation").toInt() == Qt::Horizontal;
        const bool along = horizontal ? direction == FocusDirection::Left || direction == FocusDirection::Right
                                      : direction == FocusDirection::Up || direction == FocusDirection::Down;
        if (!along)
            return nullptr;
        const bool forward = direction == FocusDirection::Down || direction == FocusDirection::Right;
        method = forward ? "incrementCurrentIndex" : "decrementCurrentIndex";
    }
    const int before = view->property("currentIndex").toInt();
    // Stepping past either end does not wrap round: the move leaves the view instead.
    const bool wraps = view->property("keyNavigationWraps").toBool();
    view->setProperty("keyNavigationWraps", false);
    QMetaObject::invokeMethod(view, method);
    view->setProperty("keyNavigationWraps", wraps);
    if (before < 0 || view->property("currentIndex").toInt() == before)
        return nullptr;
    auto* current = view->property("currentItem").value<QQuickItem*>();
    if (current && (current->activeFocusOnTab() || current->isFocusScope()))
        return current;
    view->setProperty("currentIndex", before);
    return nullptr;
}

// Presses a button of Qt Quick Controls the way a click does: through its action when it has
// one, else toggling a checkable button and reporting the click.
bool pressButton(QQuickItem* item) {
    const QMetaObject* meta = item->metaObject();
    if (meta->indexOfSignal("clicked()") < 0)
        return false;
    if (auto* action = item->property("action").value<QObject*>())
        return QMetaObject::invokeMethod(action, "trigger");
    if (item->property("checkable").toBool()) {
        QMetaObject::invokeMethod(item, "toggle");
        QMetaObject::invokeMethod(item, "toggled");
    }
    return QMetaObject::invokeMethod(item, "clicked");
}

}  // namespace

GamepadInputLayer::GamepadInputLayer(QQuickItem* parent) : QQuickItem(parent) {
    // Focus that leaves a control inside the layer stays with the layer, so that keys and
    // focus moves still reach it.
    setFlag(ItemIsFocusScope);
    setFocus(true);
    connect(&m_mapper, &GamepadIntentMapper::intentFired, this, &GamepadInputLayer::deliver);
}

GamepadInputLayer::~GamepadInputLayer() {
    if (m_keyRoot)
        m_keyRoot->removeEventFilter(this);
}

void GamepadInputLayer::setDefaultSource(GamepadSource* source) { defaultSource() = source; }

void GamepadInputLayer::setSource(GamepadSource* source) {
    m_sourceChosen = true;
    if (source == m_source)
        return;
    disconnect(m_sourceConnection);
    m_mapper.releaseAll();
    m_source = source;
    if (source)
        m_sourceConnection = connect(source, &GamepadSource::eventReceived, this, &GamepadInputLayer::onGamepadEvent);
}

void GamepadInputLayer::componentComplete() {
    QQuickItem::componentComplete();
    if (!m_sourceChosen && defaultSource())
        setSource(defaultSource());
}

void GamepadInputLayer::onGamepadEvent(const GamepadEvent& event) {
    // A controller also serves other programs: while the window is in the background its
    // input is not ours.
    if (!window() || !window()->isActive()) {
        m_mapper.releaseAll();
        return;
    }
    m_mapper.handle(event);
}

void GamepadInputLayer::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    if (change != ItemSceneChange)
        return;
    m_mapper.releaseAll();
    disconnect(m_windowConnection);
    if (m_keyRoot)
        m_keyRoot->removeEventFilter(this);
    m_keyRoot = nullptr;
    if (QQuickWindow* newWindow = data.window) {
        m_windowConnection = connect(newWindow, &QWindow::activeChanged, this, [this] {
            if (!window() || !window()->isActive())
                m_mapper.releaseAll();
        });
        m_keyRoot = newWindow->contentItem();
        m_keyRoot->installEventFilter(this);
    }
}

bool GamepadInputLayer::eventFilter(QObject* watched, QEvent* event) {
    // Keys reach the root item only when the focused control and everything above it left
    // them alone.
    if (watched != m_keyRoot || event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (moveListByKey(*key)) {
        key->accept();
        return true;
    }
    const auto intent = intentOfKey(*key);
    if (!intent)
        return false;
    key->accept();
    deliver(*intent);
    return true;
}

bool GamepadInputLayer::moveListByKey(const QKeyEvent& key) {
    const int code = key.key();
    if (code != Qt::Key_Home && code != Qt::Key_End && code != Qt::Key_PageUp && code != Qt::Key_PageDown)
        return false;
    if ((key.modifiers() & ~Qt::KeypadModifier) || !window())
        return false;
    QQuickItem* focused = focusedItem();
    if (isTextField(focused))
        return false;
    const QPointF pointer = window()->mapFromGlobal(QCursor::pos());
    QQuickItem* list = SpatialFocus::listForKeys(window()->contentItem(), focused, &pointer);
    return SpatialFocus::moveListByKey(list, code, kScrollLine);
}

QQuickItem* GamepadInputLayer::focusedItem() const {
    const QQuickWindow* w = window();
    QQuickItem* item = w ? w->activeFocusItem() : nullptr;
    return item == this || (w && item == w->contentItem()) ? nullptr : item;
}

bool GamepadInputLayer::deliver(Gamepad::Intent intent) {
    emit intentDelivered(intent);
    Gamepad::setAlwaysHighlightFocus(true);

    QQuickItem* focused = focusedItem();
    // Back needs no focused control: it closes the page on top wherever the focus is.
    if (!focused && !Gamepad::isFocusMove(intent) && intent != Gamepad::Dismiss)
        return false;
    if (intent == Gamepad::Dismiss && isTextField(focused)) {
        focused->setFocus(false);
        return true;
    }

    GamepadIntentEvent event(intent);
    for (QQuickItem* item = focused ? focused : this; item; item = item->parentItem()) {
        Gamepad* gamepad = Gamepad::of(item);
        if (gamepad && gamepad->intercept(event))
            return true;
    }

    if (intent == Gamepad::Dismiss) {
        emit popRouteRequested();
        return true;
    }
    // An interceptor may have moved the focus and let the intent go on from there.
    return carryOut(intent, focusedItem());
}

bool GamepadInputLayer::carryOut(Gamepad::Intent intent, QQuickItem* focused) {
    if (Gamepad::isFocusMove(intent))
        return moveFocus(intent, focused);
    if (!focused)
        return false;
    if (intent == Gamepad::Activate) {
        Gamepad* gamepad = Gamepad::of(focused);
        return (gamepad && gamepad->activate()) || pressButton(focused);
    }
    const bool vertical = intent == Gamepad::ScrollUp || intent == Gamepad::ScrollDown;
    const double step = intent == Gamepad::ScrollUp || intent == Gamepad::ScrollLeft ? -kScrollLine : kScrollLine;
    QQuickItem* scrollable = SpatialFocus::scrollableAncestor(focused, vertical);
    if (!scrollable)
        return false;
    SpatialFocus::scrollBy(scrollable, vertical, step);
    return true;
}

bool GamepadInputLayer::moveFocus(Gamepad::Intent intent, QQuickItem* focused) {
    if (isTextField(focused))
        return false;
    QQuickItem* target = nullptr;
    if (const auto direction = directionOf(intent)) {
        if (QQuickItem* view = steppingView(focused)) {
            if (QQuickItem* current = stepView(view, *direction)) {
                current->forceActiveFocus(Qt::TabFocusReason);
                SpatialFocus::scrollIntoView(current);
                return true;
            }
        }
        QQuickItem* scope = focused ? SpatialFocus::scopeOf(focused) : this;
        target = SpatialFocus::next(scope, focused == scope ? nullptr : focused, *direction);
    } else {
        const bool forward = intent == Gamepad::FocusNext;
        target = (focused ? focused : this)->nextItemInFocusChain(forward);
    }
    if (!target || target == focused)
        return false;
    target->forceActiveFocus(intent == Gamepad::FocusPrevious ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    SpatialFocus::scrollIntoView(target);
    return true;
}

}  // namespace vestrel
