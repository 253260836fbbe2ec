/*
 * Ties a Services object to a QML engine through a dynamic property and finds it again from the
 * engine or from an object that engine created. An engine with nothing attached falls back to one
 * process-wide pointer, which turns null by itself when its Services is destroyed.
 */
#include "core/services.h"

#include <QPointer>
#include <QQmlEngine>

namespace vestrel {

namespace {

const char kProperty[] = "vestrelServices";

QPointer<Services>& servicesForEnginesWithout() {
    static QPointer<Services> services;
    return services;
}

}  // namespace

Services::Services(Parts parts, QObject* parent) : QObject(parent), m_parts(std::move(parts)) {}

// Captures a reference, so `engine` must outlive its use here.
void Services::setEngine(PlaybackEngine& engine) {
    m_parts.engine = [&engine]() -> PlaybackEngine& { return engine; };
}

void Services::attachTo(QQmlEngine& engine) { engine.setProperty(kProperty, QVariant::fromValue<QObject*>(this)); }

Services* Services::of(const QQmlEngine* engine) {
    if (engine) {
        if (auto* own = qobject_cast<Services*>(engine->property(kProperty).value<QObject*>()))
            return own;
    }
    return servicesForEnginesWithout().data();
}

// Without an engine the result is null; the fallback is not consulted.
Services* Services::of(const QObject* object) {
    QQmlEngine* engine = object ? qmlEngine(object) : nullptr;
    return engine ? of(engine) : nullptr;
}

void Services::setForEnginesWithout(Services* services) { servicesForEnginesWithout() = services; }

}  // namespace vestrel
