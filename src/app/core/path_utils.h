#pragma once
// Paths of the per-source data, the small JSON files and a few general helpers.

#include "core/source_type.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <optional>

namespace vestrel {

// Per-source paths; none touches the disk.
QString getDirPathFrom(SourceType source);
QString getLibraryConfigPath(SourceType source);
QString getFolderConfigPath(SourceType source);
QString getPlaylistConfigPath(SourceType source);
QString getSyncedFilePath(SourceType source);
QString getLrcPath(SourceType source);
QString getCachesPath(SourceType source);
QString getPicturesPath(SourceType source);

// Creates a missing file (and its parent directories) holding "[]" or "{}". An existing
// file is left as it is, whatever it holds, and so is one that cannot be looked at
// (a folder on its path that may not be read, or that is a file).
void initFile(const QString& path, bool isList);

// Read a JSON object or array. A file that is missing or does not hold JSON of the
// expected kind is logged ("Corrupted JSON file <path>, resetting: <why>"), kept aside as
// "<path>.corrupt" when it had content, reset to "{}" or "[]", and the empty value is
// returned. A file that exists but cannot be read (permissions, I/O) is logged and left
// alone.
QJsonObject readJsonMapFileSync(const QString& path);
QCoro::Task<QJsonObject> readJsonMapFile(const QString& path);
QCoro::Task<QJsonArray> readJsonListFile(const QString& path);
// The same, but none when the file exists and cannot be read, so that a caller can tell
// that failure from an empty list and leave the file alone.
QCoro::Task<std::optional<QJsonArray>> readJsonListFileIfReadable(const QString& path);

// A list file read as above, with how the read went.
struct JsonListRead {
    enum class State {
        ok,
        missing,     // created empty
        damaged,     // kept aside as "<path>.corrupt" and reset to "[]"
        unreadable,  // left alone: permission denied, not a folder, an I/O error
    };
    State state = State::ok;
    QJsonArray list;  // empty unless ok
    QString why;      // for the log, when not ok
};
JsonListRead readJsonListFileChecked(const QString& path);

// Writes JSON atomically; logs and returns false on failure.
bool writeJsonFile(const QString& path, const QJsonObject& object);
bool writeJsonFile(const QString& path, const QJsonArray& array);
// Writes JSON text already encoded (an ordered object, say) the same way.
bool writeJsonText(const QString& path, const QByteArray& json);

// Compares dotted version texts number by number (missing parts count as 0): -1, 0 or 1.
// None when a part is not a decimal integer.
std::optional<int> compareVersion(const QString& a, const QString& b);

// "mm:ss": whole minutes (not wrapped at 60) and the remaining whole seconds.
QString formatDuration(std::chrono::milliseconds duration);

}  // namespace vestrel
