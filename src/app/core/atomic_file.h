#pragma once
// Every file the program writes goes through here: written whole to a temporary file
// beside the target and renamed over it, so a crash never leaves half a file.

#include <QByteArray>
#include <QString>

namespace vestrel {

// Writes `data` to `path`, creating missing parent directories. Returns false and fills
// `error` when anything fails; the old file is then untouched.
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

// Keeps a copy of a file that failed to parse as "<path>.corrupt" (replacing an older
// copy), so that a reset never destroys the only copy of the user's data.
bool keepCorruptCopy(const QString& path);

}  // namespace vestrel
