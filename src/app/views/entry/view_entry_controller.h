#pragma once
// Which form fills the window once the first launch is over: the mini player, the
// big-picture form, the phone-style form under 800 logical pixels of width, else the
// desktop form. Forms are looked up by their type name in module Vestrel, so a form that
// does not exist yet yields no component and the view shows the placeholder page.

#include "settings/view_state.h"
#include "views/navigation/page_types.h"

#include <QtQml/qqmlregistration.h>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QString>

namespace vestrel {

class ViewEntryController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(QString formName READ formName NOTIFY formNameChanged)

public:
    // The narrow test of the page routes: narrower than this is the phone-style form.
    static constexpr qreal kWideMinimum = 800;

    explicit ViewEntryController(QObject* parent = nullptr);

    static QString formFor(ViewMode mode, qreal width);

    qreal width() const { return m_width; }
    void setWidth(qreal width);
    QString formName() const { return formFor(viewModeNotifier().value(), m_width); }

    // The component of the type `name` of module Vestrel, made once per name; null when
    // there is no such type.
    Q_INVOKABLE QQmlComponent* formComponent(const QString& name);

signals:
    void widthChanged();
    void formNameChanged();

private:
    void update();

    qreal m_width = 0;
    QString m_lastForm;
    TypeComponents m_components;
};

}  // namespace vestrel
