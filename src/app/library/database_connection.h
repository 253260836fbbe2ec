#pragma once
// One SQLite file served by one dedicated worker thread. The worker owns the
// QSqlDatabase for its whole life; callers on the UI thread post jobs and await them.
// Jobs run one at a time in the order they were posted, so a job that wraps its
// statements in a transaction never interleaves with another job.
//
// The file is created private to the user. A file that SQLite reports as damaged ("file
// is not a database", "database disk image is malformed") is moved aside as
// "<file>.corrupt" (its journal with it) and a new, empty one takes its place: when the
// opening finds it, the job then runs on the new file; when a job finds it, that job
// fails and the next one opens the new file. Owners learn of it through
// setAsideCount().

#include <QCoro/QCoroTask>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QThread;

namespace vestrel {

// A statement, a transaction or the opening of the file failed. The text is SQLite's,
// and so is the result code when SQLite gave one (0 otherwise).
class DatabaseException : public std::runtime_error {
public:
    explicit DatabaseException(const QString& message, int sqliteCode = 0)
        : std::runtime_error(message.toStdString()), m_code(sqliteCode & 0xff) {}
    QString message() const { return QString::fromStdString(what()); }
    // SQLite's primary result code.
    int code() const { return m_code; }
    // The file is not a database, or its content is damaged.
    bool isDamagedFile() const;

private:
    int m_code;
};

class DatabaseConnection {
public:
    // Runs on the worker right after the file is opened and before any job; a throwing
    // setup closes the file again and fails the job (the next job tries to open again).
    using Setup = std::function<void(QSqlDatabase&)>;
    // Damaged files kept aside at most: "<file>.corrupt", then "<file>.corrupt.2" and on.
    static constexpr int kKeptDamagedCopies = 4;

    // `absolutePath` is the SQLite file; nothing happens until the first job.
    explicit DatabaseConnection(QString absolutePath);
    // Lets the posted jobs finish, closes the file and ends the worker.
    ~DatabaseConnection();
    DatabaseConnection(const DatabaseConnection&) = delete;
    DatabaseConnection& operator=(const DatabaseConnection&) = delete;

    const QString& filePath() const { return m_path; }
    void setSetup(Setup setup);

    // Blocks until every job posted so far has run, then closes the file (the next job
    // opens it again). The program's exit calls it.
    void finishPostedJobs();

    // Runs `job` on the worker with the open database. An exception thrown by the job
    // (or by opening the file) is rethrown to the awaiting caller.
    QCoro::Task<> execute(std::function<void(QSqlDatabase&)> job);

    template <typename T>
    QCoro::Task<T> query(std::function<T(QSqlDatabase&)> job) {
        auto result = std::make_shared<std::optional<T>>();
        std::function<void(QSqlDatabase&)> wrapped = [job = std::move(job), result](QSqlDatabase& db) {
            *result = job(db);
        };
        co_await execute(std::move(wrapped));
        T value = std::move(**result);
        co_return value;
    }

    // The worker thread, for tests that check where the statements run.
    QThread* workerThread() const;

    // How many damaged files were moved aside so far, and SQLite's text for the last one.
    int setAsideCount() const;
    QString lastSetAsideReason() const;

private:
    class Worker;
    struct SetAsideReport;
    QString m_path;
    std::shared_ptr<SetAsideReport> m_report;
    std::unique_ptr<QThread> m_thread;
    Worker* m_worker;
};

// Throws DatabaseException with the error of `query` or `db` when `ok` is false.
void checkSql(bool ok, const class QSqlQuery& query);
void checkSql(bool ok, const QSqlDatabase& db);

}  // namespace vestrel
