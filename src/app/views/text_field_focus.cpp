#include "views/text_field_focus.h"

#include "playback/keyboard_handler.h"

#include <QJSEngine>
#include <QMouseEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

namespace vestrel {

TextFieldFocus& TextFieldFocus::instance() {
    static auto* focus = new TextFieldFocus();
    return *focus;
}

TextFieldFocus* TextFieldFocus::create(QQmlEngine*, QJSEngine*) {
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

bool TextFieldFocus::isTextControl(const QQuickItem* item) {
    return item && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) &&
           !item->property("readOnly").toBool();
}

void TextFieldFocus::refresh(QQuickItem* item) {
    if (!item)
        return;
    QPointer<QQuickWindow> window = item->window();
    watch(window);
    refreshFrom(window);
    // A focus change notifies the item losing focus before the one gaining it has it:
    // look again once the change is complete.
    QTimer::singleShot(0, this, [this, window] { refreshFrom(window); });
}

void TextFieldFocus::refreshFrom(QQuickWindow* window) {
    setFocused(window && isTextControl(window->activeFocusItem()));
}

void TextFieldFocus::watch(QQuickWindow* window) {
    if (!window || window->property("vestrelTextFocusWatched").toBool())
        return;
    window->setProperty("vestrelTextFocusWatched", true);
    // Read once the change is complete (and never inside the window's destruction).
    connect(window, &QQuickWindow::activeFocusItemChanged, this, [this, guarded = QPointer<QQuickWindow>(window)] {
        QTimer::singleShot(0, this, [this, guarded] { refreshFrom(guarded); });
    });
    window->installEventFilter(this);
}

bool TextFieldFocus::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    auto* window = qobject_cast<QQuickWindow*>(watched);
    QQuickItem* field = window ? window->activeFocusItem() : nullptr;
    if (!isTextControl(field))
        return false;
    const QPointF inField = field->mapFromScene(static_cast<QMouseEvent*>(event)->scenePosition());
    if (!field->contains(inField))
        field->setFocus(false);
    // The press goes on to whatever is under it.
    return false;
}

void TextFieldFocus::setFocused(bool focused) {
    if (m_focused == focused)
        return;
    m_focused = focused;
    // The keyboard handler leaves Space to the field meanwhile.
    KeyboardHandler::instance().setTextFieldFocused(focused);
    emit focusedChanged();
}

}  // namespace vestrel
