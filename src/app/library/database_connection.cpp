#include "library/database_connection.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QPromise>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <exception>

namespace vestrel {

void checkSql(bool ok, const QSqlQuery& query) {
    if (!ok)
        throw DatabaseException(query.lastError().text());
}

void checkSql(bool ok, const QSqlDatabase& db) {
    if (!ok)
        throw DatabaseException(db.lastError().text());
}

// Lives on the worker thread; everything it holds is touched only there.
class DatabaseConnection::Worker : public QObject {
public:
    explicit Worker(QString path) : m_path(std::move(path)) {
        static std::atomic<int> counter{0};
        m_name = QStringLiteral("vestrel-db-%1").arg(counter.fetch_add(1));
    }

    void setSetup(Setup setup) { m_setup = std::move(setup); }

    QSqlDatabase& open() {
        if (m_open)
            return m_db;
        QDir().mkpath(QFileInfo(m_path).absolutePath());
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

private:
    QString m_path;
    QString m_name;
    Setup m_setup;
    QSqlDatabase m_db;
    bool m_open = false;
};

DatabaseConnection::DatabaseConnection(QString absolutePath)
    : m_path(std::move(absolutePath)), m_thread(std::make_unique<QThread>()), m_worker(new Worker(m_path)) {
    m_thread->setObjectName(QStringLiteral("database"));
    m_worker->moveToThread(m_thread.get());
    m_thread->start();
}

DatabaseConnection::~DatabaseConnection() {
    // Queued after every job already posted, so those finish first.
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->close(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_worker;
}

void DatabaseConnection::setSetup(Setup setup) {
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, setup = std::move(setup)]() mutable { w->setSetup(std::move(setup)); },
        Qt::QueuedConnection);
}

QThread* DatabaseConnection::workerThread() const { return m_thread.get(); }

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
