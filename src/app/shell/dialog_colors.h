#pragma once
// The colours of the shared dialogs, the loading spinner and their buttons, as QML binds to
// them (`DialogColors.panelColor`, ...). They follow the colour manager's pickers, so that
// a dialog matches the form that is showing (mini view, lyrics page or main pages): the
// panel is the picked background over the picked base colour, text and buttons take the
// picked text and button colours. During the first launch, and until the colour manager
// has produced its first colours, they are plain, theme-neutral ones.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>

class QQmlEngine;
class QJSEngine;

namespace vestrel {

class DialogColors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The panel surface of a dialog.
    Q_PROPERTY(QColor panelColor READ panelColor NOTIFY changed)
    // Titles, body text and the text of ordinary buttons.
    Q_PROPERTY(QColor textColor READ textColor NOTIFY changed)
    // The background of raised buttons.
    Q_PROPERTY(QColor buttonColor READ buttonColor NOTIFY changed)
    // The loading spinner.
    Q_PROPERTY(QColor iconColor READ iconColor NOTIFY changed)
    // The text of a button that confirms something that cannot be taken back.
    Q_PROPERTY(QColor warningColor READ warningColor CONSTANT)

public:
    // The plain colours.
    static constexpr QRgb kPlainPanel = 0xFFF7F7F8;
    static constexpr QRgb kPlainText = 0xFF1C1C1E;
    static constexpr QRgb kPlainButton = 0xFFE4E4E8;
    static constexpr QRgb kPlainIcon = 0xFFFFFFFF;

    static DialogColors& instance();
    static DialogColors* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    QColor panelColor() const;
    QColor textColor() const;
    QColor buttonColor() const;
    QColor iconColor() const;
    QColor warningColor() const { return QColor::fromRgba(0xFFF44336); }

signals:
    void changed();

private:
    DialogColors();
    // Not the first launch, and the colour manager has produced its colours.
    bool themed() const;
};

// `top` drawn over `bottom`.
QColor composite(const QColor& top, const QColor& bottom);

}  // namespace vestrel
