#include "library/database_connection.h"

#include "core/atomic_file.h"
#include "core/logger.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QMutex>
#include <QPromise>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <exception>

#include <sqlite3.h>

namespace vestrel {

bool DatabaseException::isDamagedFile() const { return m_code == SQLITE_NOTADB || m_code == SQLITE_CORRUPT; }

namespace {

int codeOf(const QSqlError& error) { return error.nativeErrorCode().toInt(); }

bool isDamagedFileError(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const DatabaseException& e) {
        return e.isDamagedFile();
    } catch (...) {
        return false;
    }
}

// The companions SQLite keeps beside a database file; a journal goes aside with its file,
// since played back into a new file it would damage that one.
const char* const kCompanions[] = {"-journal", "-wal"};

}  // namespace

void checkSql(bool ok, const QSqlQuery& query) {
    if (!ok)
        throw DatabaseException(query.lastError().text(), codeOf(query.lastError()));
}

void checkSql(bool ok, const QSqlDatabase& db) {
    if (!ok)
        throw DatabaseException(db.lastError().text(), codeOf(db.lastError()));
}

struct DatabaseConnection::SetAsideReport {
    mutable QMutex mutex;
    int count = 0;
    QString reason;
};

// Lives on the worker thread; everything it holds is touched only there.
class DatabaseConnection::Worker : public QObject {
public:
    Worker(QString path, std::shared_ptr<SetAsideReport> report)
        : m_path(std::move(path)), m_report(std::move(report)) {
        static std::atomic<int> counter{0};
        m_name = QStringLiteral("vestrel-db-%1").arg(counter.fetch_add(1));
    }

    void setSetup(Setup setup) { m_setup = std::move(setup); }

    QSqlDatabase& open() {
        if (m_open)
            return m_db;
        try {
            openFile();
        } catch (const DatabaseException& e) {
            if (!e.isDamagedFile() || !setAside(e.message()))
                throw;
            openFile();
        }
        m_open = true;
        return m_db;
    }

    void close() {
        if (m_db.isValid())
            m_db.close();
        m_db = QSqlDatabase();
        if (QSqlDatabase::contains(m_name))
            QSqlDatabase::removeDatabase(m_name);
        m_open = false;
    }

    // A job failed: when the file is damaged, the next job starts on a new one.
    void jobFailed(const std::exception_ptr& failure) {
        if (!isDamagedFileError(failure))
            return;
        try {
            std::rethrow_exception(failure);
        } catch (const DatabaseException& e) {
            setAside(e.message());
        }
    }

private:
    void openFile() {
        // SQLite would create the file readable by others, and its journals take the
        // file's mode: an empty file is a new database to it, so it starts private.
        makeDirectories(QFileInfo(m_path).absolutePath());
        if (!QFileInfo::exists(m_path)) {
            QFile file(m_path);
            file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kPrivateFileMode);
        } else if (QFileInfo(m_path).isFile() && QFile::permissions(m_path) != kPrivateFileMode) {
            const QFileDevice::Permissions was = QFile::permissions(m_path);
            const bool set = QFile::setPermissions(m_path, kPrivateFileMode);
            report(QStringLiteral("%1 had the mode %2%3")
                       .arg(m_path, modeText(was),
                            set ? QStringLiteral(", set to 0600 (read and write for its owner only)")
                                : QStringLiteral(", which could not be changed")));
        }
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(m_path);
        try {
            checkSql(m_db.open(), m_db);
            if (m_setup)
                m_setup(m_db);
        } catch (...) {
            close();
            throw;
        }
    }

    // Moves the damaged file and its journals to "<file>.corrupt...": the first free of
    // "<file>.corrupt", "<file>.corrupt.2" up to `kKeptDamagedCopies`, else over the
    // newest of them, so the first copy (the one most likely to hold the play counts)
    // stays. False when the file could not be moved, so no new one can take its place.
    bool setAside(const QString& reason) {
        close();
        QString target;
        for (int n = 1; n <= DatabaseConnection::kKeptDamagedCopies; ++n) {
            target = m_path + QStringLiteral(".corrupt") + (n == 1 ? QString() : QStringLiteral(".%1").arg(n));
            if (!QFileInfo::exists(target))
                break;
        }
        QFile::remove(target);
        if (!QFile::rename(m_path, target))
            return false;
        for (const char* companion : kCompanions) {
            const QString from = m_path + QLatin1String(companion);
            const QString to = target + QLatin1String(companion);
            QFile::remove(to);
            if (QFileInfo::exists(from) && !QFile::rename(from, to))
                QFile::remove(from);
        }
        QFile::remove(m_path + QStringLiteral("-shm"));
        const QMutexLocker lock(&m_report->mutex);
        ++m_report->count;
        m_report->reason = reason;
        return true;
    }

    // Logs on the UI thread, where the log lives.
    static void report(const QString& line) {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [line] { logger().output(line); }, Qt::QueuedConnection);
    }
    static QString modeText(QFileDevice::Permissions mode) {
        const int owner = (mode & QFileDevice::ReadOwner ? 4 : 0) | (mode & QFileDevice::WriteOwner ? 2 : 0) |
                          (mode & QFileDevice::ExeOwner ? 1 : 0);
        const int group = (mode & QFileDevice::ReadGroup ? 4 : 0) | (mode & QFileDevice::WriteGroup ? 2 : 0) |
                          (mode & QFileDevice::ExeGroup ? 1 : 0);
        const int other = (mode & QFileDevice::ReadOther ? 4 : 0) | (mode & QFileDevice::WriteOther ? 2 : 0) |
                          (mode & QFileDevice::ExeOther ? 1 : 0);
        return QStringLiteral("0%1%2%3").arg(owner).arg(group).arg(other);
    }

    QString m_path;
    std::shared_ptr<SetAsideReport> m_report;
    QString m_name;
    Setup m_setup;
    QSqlDatabase m_db;
    bool m_open = false;
};

DatabaseConnection::DatabaseConnection(QString absolutePath)
    : m_path(std::move(absolutePath)),
      m_report(std::make_shared<SetAsideReport>()),
      m_thread(std::make_unique<QThread>()),
      m_worker(new Worker(m_path, m_report)) {
    m_thread->setObjectName(QStringLiteral("database"));
    m_worker->moveToThread(m_thread.get());
    m_thread->start();
}

DatabaseConnection::~DatabaseConnection() {
    finishPostedJobs();
    m_thread->quit();
    m_thread->wait();
    delete m_worker;
}

void DatabaseConnection::finishPostedJobs() {
    // Queued after every job already posted, so those finish first.
    if (QThread::currentThread() == m_thread.get())
        m_worker->close();
    else
        QMetaObject::invokeMethod(
            m_worker, [w = m_worker] { w->close(); }, Qt::BlockingQueuedConnection);
}

void DatabaseConnection::setSetup(Setup setup) {
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, setup = std::move(setup)]() mutable { w->setSetup(std::move(setup)); },
        Qt::QueuedConnection);
}

QThread* DatabaseConnection::workerThread() const { return m_thread.get(); }

int DatabaseConnection::setAsideCount() const {
    const QMutexLocker lock(&m_report->mutex);
    return m_report->count;
}

QString DatabaseConnection::lastSetAsideReason() const {
    const QMutexLocker lock(&m_report->mutex);
    return m_report->reason;
}

QCoro::Task<> DatabaseConnection::execute(std::function<void(QSqlDatabase&)> job) {
    auto promise = std::make_shared<QPromise<std::exception_ptr>>();
    QFuture<std::exception_ptr> future = promise->future();
    promise->start();
    QMetaObject::invokeMethod(
        m_worker,
        [w = m_worker, job = std::move(job), promise] {
            std::exception_ptr failure;
            try {
                job(w->open());
            } catch (...) {
                failure = std::current_exception();
                w->jobFailed(failure);
            }
            promise->addResult(failure);
            promise->finish();
        },
        Qt::QueuedConnection);
    const std::exception_ptr failure = co_await future;
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace vestrel
