#include "core/atomic_file.h"

#include "core/app_globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vestrel {

bool openPrivately(QSaveFile& file) {
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A file system without modes (FAT, say) refuses this; the write still goes on.
    file.setPermissions(kPrivateFileMode);
    return true;
}

bool makePrivatePath(const QString& dir) {
    const QString clean = QDir::cleanPath(QDir(dir).absolutePath());
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).absolutePath();
    if (parent != clean && !makePrivatePath(parent))
        return false;
    // Another writer may have made it meanwhile; what counts is that it exists.
    return QDir().mkdir(clean, kPrivateDirMode) || QFileInfo(clean).isDir();
}

void makeAppSupportDirPrivate() {
    const QString dir = appSupportDir();
    if (!makePrivatePath(dir))
        return;
    if (QFile::permissions(dir) != kPrivateDirMode)
        QFile::setPermissions(dir, kPrivateDirMode);
}

bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error) {
    const QFileInfo info(path);
    if (!makePrivatePath(info.absolutePath())) {
        if (error)
            *error = QStringLiteral("cannot create directory ") + info.absolutePath();
        return false;
    }
    QSaveFile file(path);
    if (!openPrivately(file) || file.write(data) != data.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool keepCorruptCopy(const QString& path) {
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    return writeFileAtomically(path + QStringLiteral(".corrupt"), source.readAll());
}

}  // namespace vestrel
