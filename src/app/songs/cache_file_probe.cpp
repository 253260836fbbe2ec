#include "songs/cache_file_probe.h"

#include <QElapsedTimer>
#include <QFile>

#include <array>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vestrel {

namespace {

struct OpenDir {
    QString path;
    int fd = -1;           // -1: the directory was missing when last checked
    qint64 checkedAt = 0;  // monotonic nanoseconds
};

class DirCache {
public:
    ~DirCache() {
        for (OpenDir& d : m_dirs)
            if (d.fd >= 0)
                ::close(d.fd);
    }

    // An open descriptor of `path`, or -1 when the directory cannot be opened. A missing
    // directory is remembered as missing for the recheck interval too, so that the
    // records of a fresh library do not each try to open it.
    int fdOf(const QString& path) {
        const qint64 now = m_clock.nsecsElapsed();
        for (OpenDir& d : m_dirs) {
            if (d.path != path || d.path.isNull())
                continue;
            if (now - d.checkedAt < fileProbeRecheckInterval.count())
                return d.fd;
            if (d.fd >= 0) {
                struct stat st {};
                if (::fstat(d.fd, &st) == 0 && st.st_nlink > 0) {
                    d.checkedAt = now;
                    return d.fd;
                }
                ::close(d.fd);  // removed since it was opened
            }
            d = {};
        }
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        OpenDir& slot = m_dirs[m_next];
        m_next = (m_next + 1) % m_dirs.size();
        if (slot.fd >= 0)
            ::close(slot.fd);
        slot = {path, fd, now};
        return fd;
    }

private:
    QElapsedTimer m_clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    std::array<OpenDir, 6> m_dirs;
    size_t m_next = 0;
};

}  // namespace

bool fileExistsIn(const QString& dir, const QString& name) {
    thread_local DirCache cache;
    const int fd = cache.fdOf(dir);
    if (fd < 0)
        return false;
    return ::faccessat(fd, QFile::encodeName(name).constData(), F_OK, 0) == 0;
}

}  // namespace vestrel
