#pragma once
// How a screen controller receives the program's services (`core/services.h`), the one
// way screens reach the engine, the library, the collections, the settings, the colours
// and the dialogs. C++ hands them to the constructor; a controller QML creates takes those
// of its QML engine: when QML begins it (`classBegin`) if its context is set by then, else
// at the first read, and at the latest when QML completes it.

#include "core/services.h"

#include <QQmlParserStatus>

namespace vestrel {

class ServicesReceiver : public QQmlParserStatus {
public:
    // The services (a QML-made controller looks up those of its engine on first use).
    Services& services() const;
    bool hasServices() const { return m_services != nullptr; }

protected:
    ServicesReceiver() = default;
    explicit ServicesReceiver(Services& services) : m_services(&services), m_received(true) {}
    virtual ~ServicesReceiver() = default;

    // Runs once the services are known: from `classBegin` or `componentComplete` for a
    // controller QML makes; a controller C++ makes with its services calls it at the end
    // of its constructor.
    virtual void receiveServices() {}

    void classBegin() override;
    void componentComplete() override;

private:
    void receiveOnce();

    mutable Services* m_services = nullptr;
    bool m_received = false;
};

}  // namespace vestrel
