/*
 * Chooses the QML form for the view mode and the window width, and builds its component on
 * request. Changes of mode and of width both end in update, which emits formNameChanged only when
 * the name differs from the last one.
 */
#include "views/view_entry_controller.h"

#include <QQmlEngine>

namespace vestrel {

ViewEntryController::ViewEntryController(QObject* parent) : QObject(parent) {
    m_lastForm = formName();
    connect(&viewModeNotifier(), &ValueNotifier::changed, this, &ViewEntryController::update);
}

QString ViewEntryController::formFor(ViewMode mode, qreal width) {
    switch (mode) {
    case ViewMode::mini:
        return QStringLiteral("MiniView");
    case ViewMode::bigPicture:
        return QStringLiteral("BigPictureView");
    case ViewMode::normal:
        break;
    }
    // A width of exactly kWideMinimum already gets the landscape form.
    return width < kWideMinimum ? QStringLiteral("PortraitView") : QStringLiteral("LandscapeView");
}

void ViewEntryController::setWidth(qreal width) {
    // The comparison is relative, so rounding noise is ignored, but from a width of 0 every other
    // value counts as a change.
    if (qFuzzyCompare(m_width, width))
        return;
    m_width = width;
    emit widthChanged();
    update();
}

void ViewEntryController::update() {
    const QString next = formName();
    if (next == m_lastForm)
        return;
    m_lastForm = next;
    emit formNameChanged();
}

QQmlComponent* ViewEntryController::formComponent(const QString& name) {
    if (const auto found = m_components.constFind(name); found != m_components.constEnd())
        return found->data();
    QQmlEngine* engine = qmlEngine(this);
    QQmlComponent* component = nullptr;
    if (engine) {
        component = new QQmlComponent(engine, this);
        component->setData("import Vestrel\n" + name.toUtf8() + " {}\n", QUrl());
        if (!component->isReady()) {
            delete component;
            component = nullptr;
        }
    }
    // A failed build is stored as null too, so the same name is not tried again.
    m_components.insert(name, component);
    return component;
}

}  // namespace vestrel
