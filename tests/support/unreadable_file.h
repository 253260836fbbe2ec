#pragma once
// Makes a file unreadable while it lives, also when the tests run as root: the file loses
// every permission and, where this thread may override permissions, it stops doing so
// until the guard ends (capabilities are per thread; the code under test reads its files
// on the thread that runs the test). Restores both at the end.

#include <QFile>
#include <QString>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vestrel::test {

class UnreadableFile {
public:
    explicit UnreadableFile(QString path) : m_path(std::move(path)), m_mode(QFile::permissions(m_path)) {
        QFile::setPermissions(m_path, QFileDevice::Permissions());
        m_haveCaps = ::syscall(SYS_capget, &m_header, m_saved) == 0;
        if (!m_haveCaps)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_haveCaps = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~UnreadableFile() {
        if (m_haveCaps)
            ::syscall(SYS_capset, &m_header, m_saved);
        QFile::setPermissions(m_path, m_mode);
    }
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;

    // True when the file really cannot be opened now (a test skips otherwise).
    bool holds() const {
        QFile file(m_path);
        return !file.open(QIODevice::ReadOnly);
    }

private:
    QString m_path;
    QFileDevice::Permissions m_mode;
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_haveCaps = false;
};

}  // namespace vestrel::test
