#include "core/logger.h"

#include "core/app_globals.h"
#include "core/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

namespace vestrel {

namespace {

// The names whose values are secrets: stream clients' tokens and keys, the Subsonic
// login (user, password, token, salt) and the usual spellings elsewhere.
constexpr const char* kSecretNames =
    "token|t|s|p|u|api_key|apikey|api-key|access_token|accesstoken|auth|authorization|password|passwd|pwd|"
    "secret|key|sig|signature|x-emby-token|x-emby-authorization|x-mediabrowser-token|x-plex-token";

const QRegularExpression& queryValue() {
    // A name after "?", "&" or ";" (or standing alone after a space or quote), then "=".
    static const QRegularExpression expression(
        QStringLiteral("((?:^|[?&;\\s\"'(\\[<,])(?:%1)=)[^&#\\s\"'<>)\\],;]*").arg(QLatin1String(kSecretNames)),
        QRegularExpression::CaseInsensitiveOption);
    return expression;
}

const QRegularExpression& headerValue() {
    // "X-Emby-Token: value" and "Authorization: Basic value": the value's first word (after
    // the scheme).
    static const QRegularExpression expression(
        QStringLiteral(
            "((?:^|[\\s\"'{,])(?:x-emby-token|x-emby-authorization|x-mediabrowser-token|x-plex-token|"
            "authorization|proxy-authorization)\"?\\s*[:=]\\s*\"?)(?:(?:Basic|Bearer|Digest)\\s+)?[^\\s\"',]*"),
        QRegularExpression::CaseInsensitiveOption);
    return expression;
}

const QRegularExpression& userInfo() {
    // "scheme://user:password@" up to the host.
    static const QRegularExpression expression(QStringLiteral("([a-zA-Z][a-zA-Z0-9+.-]*://)[^/?#\\s@]+@"));
    return expression;
}

}  // namespace

QString maskSecrets(const QString& text) {
    // Cheap checks first: most lines hold neither a URL nor an assignment.
    const bool maybeQuery = text.contains(QLatin1Char('='));
    const bool maybeHeader = text.contains(QLatin1Char(':'));
    const bool maybeUserInfo = maybeHeader && text.contains(QLatin1Char('@'));
    if (!maybeQuery && !maybeHeader)
        return text;
    QString masked = text;
    if (maybeUserInfo)
        masked.replace(userInfo(), QStringLiteral("\\1***@"));
    if (maybeHeader)
        masked.replace(headerValue(), QStringLiteral("\\1***"));
    if (maybeQuery)
        masked.replace(queryValue(), QStringLiteral("\\1***"));
    return masked;
}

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
    m_toStderr = false;
    makeDirectories(QFileInfo(m_file).absolutePath());
    output(QStringLiteral("App init"));
}

void Logger::output(const QString& message) {
    const QString line = QLatin1Char('[') + timestamp(QDateTime::currentDateTime()) + QStringLiteral("] ") +
                         maskSecrets(message) + QLatin1Char('\n');
    m_logText += line;
    writeLine(line);
}

void Logger::writeLine(const QString& line) {
    if (m_file.isEmpty())
        return;
    if (!m_toStderr) {
        QFile file(m_file);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append, kPrivateFileMode) && file.write(line.toUtf8()) >= 0 &&
            file.flush())
            return;
        // Said once; from here on every line goes to stderr.
        m_toStderr = true;
        const QString why = QLatin1Char('[') + timestamp(QDateTime::currentDateTime()) +
                            QStringLiteral("] Cannot write the log file ") + m_file + QStringLiteral(": ") +
                            file.errorString() + QStringLiteral("; logging to stderr\n");
        m_logText += why;
        std::fputs(why.toUtf8().constData(), stderr);
    }
    std::fputs(line.toUtf8().constData(), stderr);
    std::fflush(stderr);
}

}  // namespace vestrel
