#pragma once
// A latch that a job under test waits on until the test opens it.

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>

namespace vestrel::test {

class Gate : public QObject {
    Q_OBJECT
public:
    void open() {
        m_open = true;
        emit opened();
    }
    bool isOpen() const { return m_open; }
    QCoro::Task<> wait() {
        if (!m_open)
            co_await qCoro(this, &Gate::opened);
    }
signals:
    void opened();

private:
    bool m_open = false;
};

}  // namespace vestrel::test
