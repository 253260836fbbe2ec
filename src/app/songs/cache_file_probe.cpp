#include "songs/cache_file_probe.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <array>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace vestrel {

namespace {

struct OpenDir {
    QString path;
    int fd = -1;           // -1: the directory was missing when last looked for
    qint64 checkedAt = 0;  // monotonic nanoseconds
    // For a missing directory: its parent, open, and how the parent looked then. Making
    // the directory changes the parent's time, its link count (ext4, xfs, tmpfs) or its
    // size (btrfs, tmpfs), so an unchanged parent says it is still missing without looking
    // the whole path up again; the count and size also catch a change within one tick of
    // the file system's coarse clock.
    int parentFd = -1;
    struct ParentState {
        timespec modified{};
        nlink_t links = 0;
        off_t size = 0;
        bool operator==(const ParentState& o) const {
            return modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec && links == o.links &&
                   size == o.size;
        }
    } parentState;
    // The names in the directory (64-bit hashes, sorted) and how the directory looked
    // when they were read; valid while `listed` holds.
    std::vector<size_t> names;
    ParentState listedState;
    bool listed = false;
    qint64 unsettledUntil = 0;   // real-time nanoseconds; names are not read before
    qint64 listedCheckedAt = 0;  // real-time nanoseconds of the last look at the directory

    void close() {
        if (fd >= 0)
            ::close(fd);
        if (parentFd >= 0)
            ::close(parentFd);
        *this = {};
    }
};

OpenDir::ParentState stateOf(const struct stat& st) { return {st.st_mtim, st.st_nlink, st.st_size}; }

class DirCache {
public:
    ~DirCache() {
        for (OpenDir& d : m_dirs)
            d.close();
    }

    // An open descriptor of `path`, or -1 when the directory cannot be opened. A missing
    // directory is not looked for again while its parent stays unchanged, so the records
    // of a fresh library do not each try to open it.
    int fdOf(const QString& path) {
        const qint64 now = m_clock.nsecsElapsed();
        for (OpenDir& d : m_dirs) {
            if (d.path.isNull() || d.path != path)
                continue;
            struct stat st {};
            if (d.fd >= 0) {
                if (now - d.checkedAt < fileProbeRecheckInterval.count())
                    return d.fd;
                if (::fstat(d.fd, &st) == 0 && st.st_nlink > 0) {
                    d.checkedAt = now;
                    return d.fd;
                }
            } else if (d.parentFd >= 0 && ::fstat(d.parentFd, &st) == 0 && st.st_nlink > 0 &&
                       stateOf(st) == d.parentState) {
                return -1;
            }
            d.close();  // removed since it was opened, or perhaps made since it was missing
        }
        OpenDir& slot = m_dirs[m_next];
        m_next = (m_next + 1) % m_dirs.size();
        slot.close();
        slot.path = path;
        slot.checkedAt = now;
        // The parent is looked at first: a directory made between the two steps then shows
        // in the parent.
        const QByteArray parent = QFile::encodeName(QFileInfo(path).path());
        slot.parentFd = ::open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat st {};
        if (slot.parentFd >= 0 && ::fstat(slot.parentFd, &st) == 0)
            slot.parentState = stateOf(st);
        slot.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (slot.fd >= 0 && slot.parentFd >= 0) {
            ::close(slot.parentFd);  // only a missing directory needs its parent
            slot.parentFd = -1;
        }
        return slot.fd;
    }

    // The slot of a descriptor that fdOf returned.
    OpenDir* slotOf(int fd) {
        for (OpenDir& d : m_dirs) {
            if (d.fd == fd)
                return &d;
        }
        return nullptr;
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

size_t nameHash(QByteArrayView name) { return qHash(name, size_t(0)); }

// Reads the names of the open directory `fd` into `names`, sorted.
bool readNames(int fd, std::vector<size_t>& names) {
    const int copy = ::dup(fd);
    DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!dir) {
        if (copy >= 0)
            ::close(copy);
        return false;
    }
    ::rewinddir(dir);
    names.clear();
    while (const dirent* entry = ::readdir(dir))
        names.push_back(nameHash(QByteArrayView(entry->d_name)));
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return true;
}

qint64 realNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace

bool fileExistsIn(const QString& dir, const QString& name) {
    thread_local DirCache cache;
    const int fd = cache.fdOf(dir);
    if (fd < 0)
        return false;
    const QByteArray encoded = QFile::encodeName(name);
    // A directory that has not changed since its names were read answers from them, which
    // spares a path lookup in the kernel per test; a changed one is read again. File
    // systems stamp changes with a coarse clock, so a directory changed within the settled
    // age could change again without a new time: it is asked name by name until then.
    OpenDir* slot = cache.slotOf(fd);
    struct stat st {};
    const qint64 now = realNanoseconds();
    if (slot && slot->listed && now >= slot->listedCheckedAt &&
        now - slot->listedCheckedAt < fileProbeListingTrust.count())
        return std::binary_search(slot->names.cbegin(), slot->names.cend(), nameHash(encoded));
    if (slot && now >= slot->unsettledUntil && ::fstat(fd, &st) == 0) {
        slot->listedCheckedAt = now;
        const OpenDir::ParentState state = stateOf(st);
        if (!(slot->listed && slot->listedState == state)) {
            const qint64 changed = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
            slot->unsettledUntil = changed + fileProbeSettledAge.count();
            slot->listed = now >= slot->unsettledUntil && readNames(fd, slot->names);
            slot->listedState = state;
        }
        if (slot->listed)
            return std::binary_search(slot->names.cbegin(), slot->names.cend(), nameHash(encoded));
    }
    return ::faccessat(fd, encoded.constData(), F_OK, 0) == 0;
}

}  // namespace vestrel
