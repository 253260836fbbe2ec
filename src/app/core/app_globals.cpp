/*
 * Keeps the process-wide values as plain state: a cached directory, the active source type, which
 * starts as local, and the language notifier. The directory is looked up on the first read unless
 * one was set before.
 */
#include "core/app_globals.h"

#include <QDir>
#include <QStandardPaths>

namespace vestrel {

namespace {
QString& supportDirStorage() {
    static QString dir;
    return dir;
}
SourceType g_sourceType = SourceType::local;
}  // namespace

QString appSupportDir() {
    QString& dir = supportDirStorage();
    // Empty means not resolved yet. The platform lookup builds on the application's name, so that
    // has to be set before the first read fixes the path.
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return dir;
}

// Counts from the next read on; paths built from an earlier answer keep the old root. An empty
// path stays empty when cleaned, which brings the platform lookup back.
void setAppSupportDir(const QString& path) { supportDirStorage() = QDir::cleanPath(path); }

SourceType sourceType() { return g_sourceType; }
bool isStreamSource() { return isStreamSourceType(g_sourceType); }
bool isNotStreamSource() { return !isStreamSource(); }
void setSourceType(SourceType type) { g_sourceType = type; }

Notifier<QString>& localeNotifier() {
    // Allocated and left to the process, so code that still uses it while statics are destroyed at
    // exit finds it alive.
    static auto* notifier = new Notifier<QString>();
    return *notifier;
}

}  // namespace vestrel
