#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

namespace vestrel {

// One log file per launch under "<appSupportDir>/logs", named by the start time
// (2031_03_07_09_05_01.txt); each line is "[<local ISO time>] <message>". The whole text
// of the launch is also kept in memory for the log viewer. Every line passes through
// maskSecrets first, whoever wrote it (the program or libmpv).
//
// When the log file cannot be written (an unwritable "logs" folder, a full disk), the lines
// go to stderr instead, after one line that says why.
class Logger {
public:
    // Opens (or appends to) this launch's log file and writes "App init".
    QCoro::Task<> init();
    // The synchronous form of init, for start-up code and tests that cannot await.
    void initSync();

    // Appends one line. Never throws: when the file cannot be written the line is still
    // kept in logText().
    void output(const QString& message);

    const QString& logText() const { return m_logText; }
    const QString& filePath() const { return m_file; }
    // Whether the lines go to stderr because the file could not be written.
    bool writesToStderr() const { return m_toStderr; }

    static QString fileNameFor(const QDateTime& localStart);
    static QString timestamp(const QDateTime& localTime);

private:
    void writeLine(const QString& line);

    QString m_file;
    QString m_logText;
    bool m_toStderr = false;
};

// `text` with its secrets replaced by "***": the values of query parameters and headers
// with a secret's name (token, t, s, p, u, api_key, apiKey, password, X-Emby-Token, ...,
// in any letter case) and the user info of URLs ("https://***@host/").
QString maskSecrets(const QString& text);

// The process-wide logger, created on first use.
Logger& logger();

}  // namespace vestrel
