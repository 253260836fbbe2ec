#pragma once
// Where a dialog panel sits while an on-screen keyboard covers part of the window. The
// panel is centred; `offset` moves it vertically (negative is up). Only while a keyboard
// is visible can the user drag the panel, up to the point where its lower edge is 30
// pixels above the keyboard; past that point, and below the centre, it follows the
// pointer at 0.15 of its travel and springs back on release. Without a keyboard the
// panel returns to the centre and drags do nothing.

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace vestrel {

class DialogPanelMotion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double windowHeight MEMBER m_windowHeight NOTIFY inputsChanged)
    // Height of the on-screen keyboard; 0 when there is none.
    Q_PROPERTY(double keyboardHeight READ keyboardHeight WRITE setKeyboardHeight NOTIFY inputsChanged)
    // Last measured height of the panel; 0 before it was laid out.
    Q_PROPERTY(double panelHeight MEMBER m_panelHeight NOTIFY inputsChanged)
    Q_PROPERTY(double offset READ offset NOTIFY offsetChanged)

public:
    // Share of the pointer's travel that the panel follows outside its allowed range.
    static constexpr double kResistance = 0.15;
    // Gap between the panel's lower edge and the keyboard at the highest allowed offset.
    static constexpr double kKeyboardGap = 30;

    double keyboardHeight() const { return m_keyboardHeight; }
    void setKeyboardHeight(double height);
    double offset() const { return m_offset; }
    bool keyboardVisible() const { return m_keyboardHeight > 0; }
    // The least offset allowed; minus infinity until the panel was measured.
    double minOffset() const;

    Q_INVOKABLE void dragUpdate(double dy);
    Q_INVOKABLE void dragEnd();

signals:
    void inputsChanged();
    void offsetChanged();

private:
    void setOffset(double offset);

    double m_windowHeight = 0;
    double m_keyboardHeight = 0;
    double m_panelHeight = 0;
    double m_offset = 0;
};

}  // namespace vestrel
