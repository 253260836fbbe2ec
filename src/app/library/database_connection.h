#pragma once
// One SQLite file served by one dedicated worker thread. The worker owns the
// QSqlDatabase for its whole life; callers on the UI thread post jobs and await them.
// Jobs run one at a time in the order they were posted, so a job that wraps its
// statements in a transaction never interleaves with another job.

#include <QCoro/QCoroTask>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QThread;

namespace vestrel {

// A statement, a transaction or the opening of the file failed. The text is SQLite's.
class DatabaseException : public std::runtime_error {
public:
    explicit DatabaseException(const QString& message)
        : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

class DatabaseConnection {
public:
    // Runs on the worker right after the file is opened and before any job; a throwing
    // setup closes the file again and fails the job (the next job tries to open again).
    using Setup = std::function<void(QSqlDatabase&)>;

    // `absolutePath` is the SQLite file; nothing happens until the first job.
    explicit DatabaseConnection(QString absolutePath);
    // Lets the posted jobs finish, closes the file and ends the worker.
    ~DatabaseConnection();
    DatabaseConnection(const DatabaseConnection&) = delete;
    DatabaseConnection& operator=(const DatabaseConnection&) = delete;

    const QString& filePath() const { return m_path; }
    void setSetup(Setup setup);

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

private:
    class Worker;
    QString m_path;
    std::unique_ptr<QThread> m_thread;
    Worker* m_worker;
};

// Throws DatabaseException with the error of `query` or `db` when `ok` is false.
void checkSql(bool ok, const class QSqlQuery& query);
void checkSql(bool ok, const QSqlDatabase& db);

}  // namespace vestrel
