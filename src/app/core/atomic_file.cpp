/*
 * Writes files so that a reader finds either the old content or the complete new one, and gives
 * what it creates inside the support directory a private mode. A write first makes the missing
 * directories, then fills a temporary file beside the target and renames it on commit. A write
 * that is cut off can leave that temporary file behind, and the cleanup finds such files by name.
 * The name pattern therefore has to cover each kind of file that is written this way.
 */
#include "core/atomic_file.h"

#include "core/app_globals.h"
#include "core/logger.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace vestrel {

// Compares path texts without resolving links, and the path need not exist. The added slash keeps
// a sibling out: with the root /data/app, /data/app/x is inside and /data/app2 is not.
bool isInAppSupportDir(const QString& path) {
    const QString root = QDir::cleanPath(QDir(appSupportDir()).absolutePath());
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    return clean == root || clean.startsWith(root + QLatin1Char('/'));
}

bool openPrivately(QSaveFile& file) {
    // Only a file that did not exist gets the private mode here. It is set on the temporary file,
    // before commit gives the data its final name.
    const bool isNew = !QFileInfo::exists(file.fileName());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A file system without modes (FAT, say) refuses this; the write still goes on.
    if (isNew && isInAppSupportDir(file.fileName()))
        file.setPermissions(kPrivateFileMode);
    return true;
}

// Works upwards until it meets an existing directory, then creates each level on the way back.
// Going level by level lets the mode differ: parents above the support directory get the default
// mode, the support directory itself and all below it the private one.
bool makeDirectories(const QString& dir) {
    const QString clean = QDir::cleanPath(QDir(dir).absolutePath());
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).absolutePath();
    // The root of the file system is its own parent, which ends the recursion.
    if (parent != clean && !makeDirectories(parent))
        return false;
    const bool made = isInAppSupportDir(clean) ? QDir().mkdir(clean, kPrivateDirMode) : QDir().mkdir(clean);
    // Another writer may have made it meanwhile; what counts is that it exists.
    return made || QFileInfo(clean).isDir();
}

void makeAppSupportDirPrivate() {
    const QString dir = appSupportDir();
    constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                 QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                 QFileDevice::WriteOther | QFileDevice::ExeOther;
    // The mode of the top directory stands for the whole tree: when group and others have no
    // rights on it, nothing below is visited.
    if (!makeDirectories(dir) || !(QFile::permissions(dir) & kOthers))
        return;
    // Links are left alone: changing one would change what it points to.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!info.isSymLink())
            QFile::setPermissions(info.filePath(), info.isDir() ? kPrivateDirMode : kPrivateFileMode);
    }
    // Has to come last. A run that is interrupted leaves the top directory open, so the next run
    // does not stop at the check above and goes through the tree again.
    QFile::setPermissions(dir, kPrivateDirMode);
}

bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error) {
    const QFileInfo info(path);
    if (!makeDirectories(info.absolutePath())) {
        if (error)
            *error = QStringLiteral("cannot create directory ") + info.absolutePath();
        return false;
    }
    QSaveFile file(path);
    // Stops at the first step that fails. Without a commit the temporary file is discarded with
    // the QSaveFile and the target keeps its old content; a short write counts as a failure too.
    if (!openPrivately(file) || file.write(data) != data.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

// Matches "list.json.aB3dE9", a name of 32 lower-case hex digits with such an ending, and anything
// ending in ".part". "list.json.corrupt" does not match, as its ending has seven letters, so kept
// copies survive the cleanup. A file meant to stay must not end in six letters or digits after one
// of these extensions: "list.json.backup" would match.
bool isOwnTemporaryName(const QString& fileName) {
    // The six characters an atomic write adds, after the name it writes.
    static const QRegularExpression saved(
        QStringLiteral("^(?:[0-9a-f]{32}|.+\\.(?:json|keep|part|corrupt|ttf|otf|ttc))\\.[A-Za-z0-9]{6}$"));
    return fileName.endsWith(QLatin1String(".part")) || saved.match(fileName).hasMatch();
}

// Goes by name alone and cannot tell a leftover from a write in progress, so it has to run while
// nothing is being written. Files that cannot be removed are logged and not counted.
int removeStaleTemporaries() {
    const QString root = appSupportDir();
    int removed = 0;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink() || !isOwnTemporaryName(info.fileName()))
            continue;
        QFile file(info.filePath());
        if (file.remove()) {
            ++removed;
            logger().output(QStringLiteral("Removed a temporary file left by an interrupted write: ") +
                            info.filePath());
        } else {
            logger().output(QStringLiteral("Cannot remove the temporary file ") + info.filePath() +
                            QStringLiteral(": ") + file.errorString());
        }
    }
    return removed;
}

// Copies the file to the same name with ".corrupt" added, replacing an earlier copy, and leaves
// the original in place. False means that the file could not be opened or the copy not written.
bool keepCorruptCopy(const QString& path) {
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    return writeFileAtomically(path + QStringLiteral(".corrupt"), source.readAll());
}

}  // namespace vestrel
