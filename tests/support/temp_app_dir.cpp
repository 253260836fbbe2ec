/*
 * Points the application at a temporary directory and offers whole-file helpers for tests.
 */
#include "temp_app_dir.h"

#include "core/app_globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vestrel::test {

void TempAppDir::SetUp() {
    ASSERT_TRUE(dir.isValid());
    setAppSupportDir(dir.path());
}

QString TempAppDir::path(const QString& relative) const { return dir.filePath(relative); }

QByteArray readAll(const QString& path) {
    QFile file(path);
    // An unopenable file gives the same result as an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    // QFile does not create missing parent directories.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failure ends only this helper; the calling test continues.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QString fixturePath(const QString& relative) { return QStringLiteral(VESTREL_FIXTURES_DIR "/") + relative; }

}  // namespace vestrel::test
