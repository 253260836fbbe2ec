#pragma once
// Records every centred message shown while it lives, with the throttle switched off so
// that messages in quick succession all arrive.

#include "core/center_message.h"

#include <QObject>
#include <QStringList>

namespace vestrel::test {

class CenterMessageRecorder {
public:
    CenterMessageRecorder() {
        CenterMessages::throttle = std::chrono::milliseconds{0};
        QObject::connect(&centerMessages(), &CenterMessages::shown, &m_context,
                         [this](const QString& text, int) { messages.append(text); });
    }

    QStringList messages;

private:
    QObject m_context;
};

}  // namespace vestrel::test
