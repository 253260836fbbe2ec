#include "core/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vestrel {

bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        if (error)
            *error = QStringLiteral("cannot create directory ") + info.absolutePath();
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool keepCorruptCopy(const QString& path) {
    const QString target = path + QStringLiteral(".corrupt");
    QFile::remove(target);
    return QFile::copy(path, target);
}

}  // namespace vestrel
