#pragma once
// Every file the program writes goes through here: written whole to a temporary file
// beside the target and renamed over it, so a crash never leaves half a file. Everything
// the program keeps is private to the user: directories it creates are 0700 and files it
// writes 0600, from their first byte on.

#include <QByteArray>
#include <QFileDevice>
#include <QString>

class QSaveFile;

namespace vestrel {

// The modes of what the program creates.
inline constexpr QFileDevice::Permissions kPrivateFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions kPrivateDirMode =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Creates `dir` and its missing parents, each new one private. True when it exists after.
bool makePrivatePath(const QString& dir);

// Opens `file` for writing with its temporary file made private before any byte reaches
// it; the rename keeps that mode, so a file that was readable by others becomes private.
bool openPrivately(QSaveFile& file);

// Makes the application-support directory private, also when an earlier version created
// it readable by others (start-up calls it before anything is written).
void makeAppSupportDirPrivate();

// Writes `data` to `path` as a private file, creating missing parent directories. Returns
// false and fills `error` when anything fails; the old file is then untouched.
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

// Keeps a copy of a file that failed to parse as "<path>.corrupt" (replacing an older
// copy), so that a reset never destroys the only copy of the user's data.
bool keepCorruptCopy(const QString& path);

}  // namespace vestrel
