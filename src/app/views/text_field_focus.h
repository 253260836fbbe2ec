#pragma once
// Whether one of the program's text fields has the keyboard focus (Space then types
// instead of playing or pausing). The fields do not report their own gain and loss, which
// can arrive out of order when focus passes from one field to another; each focus change
// asks the window which item has the focus now, so the flag always matches the real focus.
// Once a field has reported to it, every later focus change of that window is read too (a
// field that is hidden or destroyed while focused reports nothing itself), and a press
// outside the focused field takes the focus from it: a user who clicks elsewhere has left
// the field, and Space plays or pauses again.

#include <QtQmlIntegration/qqmlintegration.h>
#include <QObject>

class QQmlEngine;
class QJSEngine;
class QQuickItem;
class QQuickWindow;

namespace vestrel {

class TextFieldFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool focused READ focused NOTIFY focusedChanged)

public:
    static TextFieldFocus& instance();
    static TextFieldFocus* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    // An editable text input or text edit.
    static bool isTextControl(const QQuickItem* item);

    bool focused() const { return m_focused; }
    // Reads the focus of `item`'s window now (and of the window showing it later, should
    // the focus still be moving).
    Q_INVOKABLE void refresh(QQuickItem* item);
    void refreshFrom(QQuickWindow* window);

signals:
    void focusedChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TextFieldFocus() = default;
    void watch(QQuickWindow* window);
    void setFocused(bool focused);
    bool m_focused = false;
};

}  // namespace vestrel
