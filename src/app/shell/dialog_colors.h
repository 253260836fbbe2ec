#pragma once
// The colours of the shared dialogs, the loading spinner and their buttons, in one place
// that QML binds to (`DialogColors.panelColor`, ...). They start theme-neutral; the colour
// manager writes its picks here so that dialogs match the form that is showing.

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace vestrel {

class DialogColors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The panel surface of a dialog.
    Q_PROPERTY(QColor panelColor READ panelColor WRITE setPanelColor NOTIFY changed)
    // Titles, body text and the text of ordinary buttons.
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY changed)
    // The background of raised buttons.
    Q_PROPERTY(QColor buttonColor READ buttonColor WRITE setButtonColor NOTIFY changed)
    // Icons and the loading spinner.
    Q_PROPERTY(QColor iconColor READ iconColor WRITE setIconColor NOTIFY changed)
    // The text of a button that confirms something that cannot be taken back.
    Q_PROPERTY(QColor warningColor READ warningColor CONSTANT)

public:
    static DialogColors& instance();
    static DialogColors* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    QColor panelColor() const { return m_panel; }
    QColor textColor() const { return m_text; }
    QColor buttonColor() const { return m_button; }
    QColor iconColor() const { return m_icon; }
    QColor warningColor() const { return QColor::fromRgba(0xFFF44336); }

    void setPanelColor(const QColor& color) { set(m_panel, color); }
    void setTextColor(const QColor& color) { set(m_text, color); }
    void setButtonColor(const QColor& color) { set(m_button, color); }
    void setIconColor(const QColor& color) { set(m_icon, color); }

signals:
    void changed();

private:
    DialogColors() = default;
    void set(QColor& field, const QColor& color) {
        if (field == color)
            return;
        field = color;
        emit changed();
    }

    QColor m_panel = QColor::fromRgba(0xFFF7F7F8);
    QColor m_text = QColor::fromRgba(0xFF1C1C1E);
    QColor m_button = QColor::fromRgba(0xFFE4E4E8);
    QColor m_icon = QColor::fromRgba(0xFFFFFFFF);
};

}  // namespace vestrel
