/*
 * Lets a controller find its services lazily: both QML hooks run one guarded step, which calls
 * receiveServices at most once and is tried again at completion if the first lookup found nothing.
 */
#include "views/view_services.h"

#include "core/logger.h"

#include <QObject>

namespace vestrel {

Services& ServicesReceiver::services() const {
    if (!m_services)
        m_services = Services::of(dynamic_cast<const QObject*>(this));
    return *m_services;
}

void ServicesReceiver::receiveOnce() {
    if (m_received)
        return;
    // This base is no QObject, so the cast crosses over to the controller's QObject half.
    if (!m_services)
        m_services = Services::of(dynamic_cast<const QObject*>(this));
    if (!m_services)
        return;
    m_received = true;
    receiveServices();
}

void ServicesReceiver::classBegin() { receiveOnce(); }

void ServicesReceiver::componentComplete() {
    receiveOnce();
    if (!m_received) {
        const auto* object = dynamic_cast<const QObject*>(this);
        logger().output(QStringLiteral("No services for a %1 made by QML")
                            .arg(QString::fromLatin1(object ? object->metaObject()->className() : "controller")));
    }
}

}  // namespace vestrel
