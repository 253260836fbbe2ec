#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

namespace vestrel {

// One log file per launch under "<appSupportDir>/logs", named by the start time
// (2031_03_07_09_05_01.txt); each line is "[<local ISO time>] <message>". The whole text
// of the launch is also kept in memory for the log viewer. Never log a password, token,
// api key or a URL with its query.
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

    static QString fileNameFor(const QDateTime& localStart);
    static QString timestamp(const QDateTime& localTime);

private:
    QString m_file;
    QString m_logText;
};

// The process-wide logger, created on first use.
Logger& logger();

}  // namespace vestrel
