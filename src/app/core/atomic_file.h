#pragma once
// Every file the program writes goes through here: written whole to a temporary file
// beside the target and renamed over it, so a crash never leaves half a file. Everything
// the program keeps in the application-support directory is private to the user:
// directories it creates there are 0700 and files it creates there 0600, from their first
// byte on. A file that exists keeps its mode (a song whose tags are edited, say).

#include <QByteArray>
#include <QFileDevice>
#include <QString>

class QSaveFile;

namespace vestrel {

// The modes of what the program creates.
inline constexpr QFileDevice::Permissions kPrivateFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions kPrivateDirMode =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Whether `path` lies in the application-support directory (or is it).
bool isInAppSupportDir(const QString& path);

// Creates `dir` and its missing parents, private when in the application-support
// directory. True when it exists after.
bool makeDirectories(const QString& dir);

// Opens `file` for writing. A new file in the application-support directory is private
// before its first byte is written; a file that exists keeps its mode.
bool openPrivately(QSaveFile& file);

// Makes the application-support directory private. When an earlier version left it
// readable by others, everything in it is made private too, once. Start-up calls it
// before anything is written.
void makeAppSupportDirPrivate();

// Writes `data` to `path` (see openPrivately), creating missing parent directories. Returns
// false and fills `error` when anything fails; the old file is then untouched.
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

// Keeps a copy of a file that failed to parse as "<path>.corrupt" (replacing an older
// copy), so that a reset never destroys the only copy of the user's data.
bool keepCorruptCopy(const QString& path);

// Whether `fileName` is a temporary of this program's writers: an atomic write's
// "<name>.XXXXXX" (six letters or digits after a name this program writes: a JSON,
// marker, font or download file, or a cache file named by its digest) or a download's
// "<name>.part".
bool isOwnTemporaryName(const QString& fileName);
// Removes the temporaries that writes cut short (a kill, a crash, a power cut) left in
// the application-support directory. Start-up calls it once this process is the only
// one, before anything is written. Returns how many went; each is logged.
int removeStaleTemporaries();

}  // namespace vestrel
