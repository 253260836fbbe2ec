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

namespace vestrel {

QString getDirPathFrom(SourceType source) { return appSupportDir() + QLatin1Char('/') + sourceTypeName(source); }
QString getLibraryConfigPath(SourceType source) { return getDirPathFrom(source) + QStringLiteral("/library_config"); }
QString getFolderConfigPath(SourceType source) { return getDirPathFrom(source) + QStringLiteral("/folder_config"); }
QString getPlaylistConfigPath(SourceType source) { return getDirPathFrom(source) + QStringLiteral("/playlist_config"); }
QString getSyncedFilePath(SourceType source) { return getDirPathFrom(source) + QStringLiteral("/synced.keep"); }
QString getLrcPath(SourceType source) { return getDirPathFrom(source) + QStringLiteral("/lyrics"); }
QString getCachesPath(SourceType source) { return getDirPathFrom(source) + QStringLiteral("/caches"); }
QString getPicturesPath(SourceType source) { return getDirPathFrom(source) + QStringLiteral("/pictures"); }

void initFile(const QString& path, bool isList) {
    if (QFileInfo::exists(path))
        return;
    QString error;
    if (!writeFileAtomically(path, isList ? QByteArrayLiteral("[]") : QByteArrayLiteral("{}"), &error))
        logger().output(QStringLiteral("Cannot create ") + path + QStringLiteral(": ") + error);
}

namespace {

// Reads a JSON document of the wanted kind. On a parse failure the file is reset as
// described in the header; on an I/O failure it is left alone and none is returned.
std::optional<QJsonDocument> readJsonDocument(const QString& path, bool wantList) {
    const QByteArray empty = wantList ? QByteArrayLiteral("[]") : QByteArrayLiteral("{}");
    QString failure;
    bool hadContent = false;
    QFile file(path);
    if (!file.exists()) {
        failure = QStringLiteral("file does not exist");
    } else if (!file.open(QIODevice::ReadOnly)) {
        logger().output(QStringLiteral("Cannot read JSON file ") + path + QStringLiteral(": ") + file.errorString());
        return std::nullopt;
    } else {
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            logger().output(QStringLiteral("Cannot read JSON file ") + path + QStringLiteral(": ") +
                            file.errorString());
            return std::nullopt;
        }
        file.close();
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
            return doc;
    }
    logger().output(QStringLiteral("Corrupted JSON file ") + path + QStringLiteral(", resetting: ") + failure);
    if (hadContent)
        keepCorruptCopy(path);
    QString writeError;
    if (!writeFileAtomically(path, empty, &writeError))
        logger().output(QStringLiteral("Cannot reset ") + path + QStringLiteral(": ") + writeError);
    return wantList ? QJsonDocument(QJsonArray()) : QJsonDocument(QJsonObject());
}

}  // namespace

bool writeJsonText(const QString& path, const QByteArray& json) {
    QString error;
    if (writeFileAtomically(path, json, &error))
        return true;
    logger().output(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + error);
    return false;
}

QJsonObject readJsonMapFileSync(const QString& path) {
    return readJsonDocument(path, false).value_or(QJsonDocument()).object();
}

QCoro::Task<QJsonObject> readJsonMapFile(const QString& path) { co_return readJsonMapFileSync(path); }

QCoro::Task<QJsonArray> readJsonListFile(const QString& path) {
    co_return readJsonDocument(path, true).value_or(QJsonDocument()).array();
}

QCoro::Task<std::optional<QJsonArray>> readJsonListFileIfReadable(const QString& path) {
    const std::optional<QJsonDocument> doc = readJsonDocument(path, true);
    if (!doc)
        co_return std::nullopt;
    co_return doc->array();
}

bool writeJsonFile(const QString& path, const QJsonObject& object) {
    return writeJsonText(path, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

bool writeJsonFile(const QString& path, const QJsonArray& array) {
    return writeJsonText(path, QJsonDocument(array).toJson(QJsonDocument::Compact));
}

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
        if (*x != *y && result == 0)
            result = *x < *y ? -1 : 1;
    }
    return result;
}

QString formatDuration(std::chrono::milliseconds duration) {
    const qint64 totalSeconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    const qint64 minutes = totalSeconds / 60;
    const qint64 seconds = totalSeconds - minutes * 60;
    return QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds, 2, 10, QLatin1Char('0'));
}

}  // namespace vestrel
