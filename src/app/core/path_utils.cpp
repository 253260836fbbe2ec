/*
 * Builds the per-source data paths and creates, reads and rewrites small JSON files. The public
 * readers share readJsonDocument, which looks the path up, reads and parses the bytes, checks for
 * a list or map, and ends as ok, missing, damaged or unreadable. Missing and damaged files are
 * replaced with an empty document, unreadable ones are not written to, and the readers differ in
 * how much of that outcome they pass on. The JSON writers meet in writeJsonText. The version and
 * duration helpers at the end touch no files.
 */
#include "core/path_utils.h"

#include "core/app_globals.h"
#include "core/atomic_file.h"
#include "core/logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringList>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace vestrel {

// The other paths start from this one, so changing a source name makes the program look elsewhere
// for existing data: webdav's library config is "<support dir>/webdav/library_config".
QString getDirPathFrom(SourceType source) { return appSupportDir() + QLatin1Char('/') + sourceTypeName(source); }
QString getLibraryConfigPath(SourceType source) { return getDirPathFrom(source) + QStringLiteral("/library_config"); }
QString getFolderConfigPath(SourceType source) { return getDirPathFrom(source) + QStringLiteral("/folder_config"); }
QString getPlaylistConfigPath(SourceType source) { return getDirPathFrom(source) + QStringLiteral("/playlist_config"); }
QString getSyncedFilePath(SourceType source) { return getDirPathFrom(source) + QStringLiteral("/synced.keep"); }
QString getLrcPath(SourceType source) { return getDirPathFrom(source) + QStringLiteral("/lyrics"); }
QString getCachesPath(SourceType source) { return getDirPathFrom(source) + QStringLiteral("/caches"); }
QString getPicturesPath(SourceType source) { return getDirPathFrom(source) + QStringLiteral("/pictures"); }

namespace {

// 0 when `path` exists, else the errno of looking it up (ENOENT: it does not exist).
int lookUpError(const QString& path) {
    // errno is read within the same expression, before the temporary path bytes are destroyed, so
    // their cleanup cannot change it. stat follows links, so a link whose target is gone counts as
    // ENOENT.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? 0 : errno;
}

}  // namespace

// Only ENOENT leads to a write. Treating another lookup error as "missing" could put an empty
// document over a file that is really there.
void initFile(const QString& path, bool isList) {
    if (const int error = lookUpError(path); error != ENOENT) {
        if (error != 0)
            logger().output(QStringLiteral("Cannot look at ") + path + QStringLiteral(": ") +
                            QString::fromLocal8Bit(std::strerror(error)) + QStringLiteral("; it is left as it is"));
        return;
    }
    QString error;
    if (!writeFileAtomically(path, isList ? QByteArrayLiteral("[]") : QByteArrayLiteral("{}"), &error))
        logger().output(QStringLiteral("Cannot create ") + path + QStringLiteral(": ") + error);
}

namespace {

using JsonState = JsonListRead::State;

struct JsonRead {
    JsonState state = JsonState::ok;
    std::optional<QJsonDocument> doc;  // none when unreadable
    QString why;
};

JsonRead unreadable(const QString& path, const QString& why) {
    logger().output(QStringLiteral("Cannot read JSON file ") + path + QStringLiteral(": ") + why +
                    QStringLiteral("; it is left as it is"));
    // The empty doc is what separates this outcome from a file that holds an empty list or map.
    return {JsonState::unreadable, std::nullopt, why};
}

// Reads a JSON document of the wanted kind. On a parse failure the file is reset as
// described in the header; on an I/O failure it is left alone and none is returned.
JsonRead readJsonDocument(const QString& path, bool wantList) {
    const QByteArray empty = wantList ? QByteArrayLiteral("[]") : QByteArrayLiteral("{}");
    QString failure;
    bool hadContent = false;
    bool missing = false;
    QFile file(path);
    if (const int error = lookUpError(path); error != 0 && error != ENOENT) {
        // Permission denied on a folder of the path, or a part of it that is a file.
        return unreadable(path, QString::fromLocal8Bit(std::strerror(error)));
    } else if (error == ENOENT) {
        // A missing file goes on to the same reset as a damaged one; hadContent stays false, so no
        // copy is attempted.
        missing = true;
        failure = QStringLiteral("file does not exist");
    } else if (QFileInfo(path).isDir()) {
        return unreadable(path, QString::fromLocal8Bit(std::strerror(EISDIR)));
    } else if (!file.open(QIODevice::ReadOnly)) {
        return unreadable(path, file.errorString());
    } else {
        const QByteArray bytes = file.readAll();
        // readAll returns whatever it got before an error. Without this check a partly read file
        // would fail to parse and be reset although its content on disk may be intact.
        if (file.error() != QFileDevice::NoError)
            return unreadable(path, file.errorString());
        file.close();
        // A zero-length file also fails to parse, but there is nothing in it to keep, so it is
        // reset without a copy.
        hadContent = !bytes.isEmpty();
        QJsonParseError error{};
        QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError)
            failure = error.errorString() + QStringLiteral(" at offset ") + QString::number(error.offset);
        else if (wantList && !doc.isArray())
            failure = QStringLiteral("expected a JSON list");
        else if (!wantList && !doc.isObject())
            failure = QStringLiteral("expected a JSON map");
        else
            return {JsonState::ok, doc, {}};
    }
    logger().output(QStringLiteral("Corrupted JSON file ") + path + QStringLiteral(", resetting: ") + failure);
    // The copy has to come before the write below, which replaces the content.
    if (hadContent)
        keepCorruptCopy(path);
    QString writeError;
    if (!writeFileAtomically(path, empty, &writeError))
        logger().output(QStringLiteral("Cannot reset ") + path + QStringLiteral(": ") + writeError);
    // The state tells what was found, not whether the reset worked: a failed write is logged and
    // the caller still gets the empty document.
    return {missing ? JsonState::missing : JsonState::damaged,
            wantList ? QJsonDocument(QJsonArray()) : QJsonDocument(QJsonObject()), failure};
}

}  // namespace

JsonListRead readJsonListFileChecked(const QString& path) {
    JsonRead read = readJsonDocument(path, true);
    JsonListRead result;
    result.state = read.state;
    result.why = read.why;
    if (read.doc)
        result.list = read.doc->array();
    return result;
}

bool writeJsonText(const QString& path, const QByteArray& json) {
    QString error;
    if (writeFileAtomically(path, json, &error))
        return true;
    logger().output(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + error);
    return false;
}

// An unreadable file gives an empty object here too, since a null document converts to one.
// Callers that would write the result back cannot tell the two apart.
QJsonObject readJsonMapFileSync(const QString& path) {
    return readJsonDocument(path, false).doc.value_or(QJsonDocument()).object();
}

// There is no co_await in the body, so `path` is used before the caller regains control. With a
// suspension added before that use, the reference could outlive its string.
QCoro::Task<QJsonObject> readJsonMapFile(const QString& path) { co_return readJsonMapFileSync(path); }

QCoro::Task<QJsonArray> readJsonListFile(const QString& path) {
    co_return readJsonDocument(path, true).doc.value_or(QJsonDocument()).array();
}

QCoro::Task<std::optional<QJsonArray>> readJsonListFileIfReadable(const QString& path) {
    const std::optional<QJsonDocument> doc = readJsonDocument(path, true).doc;
    if (!doc)
        co_return std::nullopt;
    co_return doc->array();
}

// QJsonObject sorts its keys; text whose key order matters goes to writeJsonText directly.
bool writeJsonFile(const QString& path, const QJsonObject& object) {
    return writeJsonText(path, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

bool writeJsonFile(const QString& path, const QJsonArray& array) {
    return writeJsonText(path, QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Parts compare as numbers, so "1.10" is above "1.9", and "1.2" equals "1.2.0". Spaces around a
// part are ignored; an empty text has one empty part and gives none.
std::optional<int> compareVersion(const QString& a, const QString& b) {
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    auto parse = [](const QStringList& parts, qsizetype i) -> std::optional<qlonglong> {
        if (i >= parts.size())
            return 0;
        const QString& part = parts[i].trimmed();
        bool ok = false;
        const qlonglong value = part.toLongLong(&ok, 10);
        if (!ok)
            return std::nullopt;
        return value;
    };
    std::optional<int> result = 0;
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const auto x = parse(left, i);
        const auto y = parse(right, i);
        if (!x || !y)
            return std::nullopt;
        // The first difference decides, but the loop runs on to validate the rest: "1.2.5" against
        // "1.3.0" stays -1, while "1.2.x" against "1.3" gives none.
        if (*x != *y && result == 0)
            result = *x < *y ? -1 : 1;
    }
    return result;
}

QString formatDuration(std::chrono::milliseconds duration) {
    // Milliseconds are cut off, not rounded: 59999 ms gives "00:59", and 3725000 ms is 3725 s, or
    // "62:05".
    const qint64 totalSeconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    const qint64 minutes = totalSeconds / 60;
    const qint64 seconds = totalSeconds - minutes * 60;
    return QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds, 2, 10, QLatin1Char('0'));
}

}  // namespace vestrel
