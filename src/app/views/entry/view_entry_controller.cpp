/*
 * Turns the view mode and the window width into a form name. Changes of either go through one
 * comparison with the last announced name, so widening from 900 to 1000 in normal mode emits
 * widthChanged but not formNameChanged.
 */
#include "views/entry/view_entry_controller.h"

#include <QQmlEngine>

namespace vestrel {

ViewEntryController::ViewEntryController(QObject* parent) : QObject(parent) {
    // The width is still 0 here, so normal mode starts as PortraitView; the first width of 800 or
    // more announces LandscapeView.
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
    return width < kWideMinimum ? QStringLiteral("PortraitView") : QStringLiteral("LandscapeView");
}

void ViewEntryController::setWidth(qreal width) {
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
    return m_components.component(qmlEngine(this), this, name);
}

}  // namespace vestrel
