#include "core/logger.h"

#include "core/app_globals.h"
#include "core/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vestrel {

Logger& logger() {
    static Logger instance;
    return instance;
}

QString Logger::fileNameFor(const QDateTime& localStart) {
    return localStart.toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss")) + QStringLiteral(".txt");
}

QString Logger::timestamp(const QDateTime& localTime) {
    // QDateTime carries milliseconds only, so the microsecond digits are always zero
    // and, as the format asks, left out.
    return localTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QCoro::Task<> Logger::init() {
    initSync();
    co_return;
}

void Logger::initSync() {
    const QDateTime now = QDateTime::currentDateTime();
    m_file = appSupportDir() + QStringLiteral("/logs/") + fileNameFor(now);
    makeDirectories(QFileInfo(m_file).absolutePath());
    output(QStringLiteral("App init"));
}

void Logger::output(const QString& message) {
    const QString line =
        QLatin1Char('[') + timestamp(QDateTime::currentDateTime()) + QStringLiteral("] ") + message + QLatin1Char('\n');
    m_logText += line;
    if (m_file.isEmpty())
        return;
    QFile file(m_file);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append, kPrivateFileMode)) {
        file.write(line.toUtf8());
        file.flush();
    }
}

}  // namespace vestrel
