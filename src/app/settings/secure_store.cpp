#include "settings/secure_store.h"

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <memory>

namespace vestrel {

namespace {

struct JobOutcome {
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text;
};

// Starts `job` and waits for it at most `timeout`. The job deletes itself once it ends,
// also when it ends after we stopped waiting (it may still be talking to the keyring).
QCoro::Task<JobOutcome> runJob(QKeychain::Job* job, std::chrono::milliseconds timeout) {
    auto outcome = std::make_shared<JobOutcome>();
    QTimer wake;
    wake.setSingleShot(true);
    QObject::connect(job, &QKeychain::Job::finished, &wake, [outcome, &wake](QKeychain::Job* done) {
        outcome->finished = true;
        outcome->error = done->error();
        outcome->errorString = done->errorString();
        if (auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(done))
            outcome->text = reader->textData();
        wake.start(0);
    });
    job->setAutoDelete(true);
    wake.start(timeout);
    job->start();
    co_await wake;
    co_return *outcome;
}

QString describe(const JobOutcome& outcome, std::chrono::milliseconds timeout) {
    if (!outcome.finished)
        return QStringLiteral("the keyring did not answer within %1 ms").arg(timeout.count());
    return outcome.errorString.isEmpty() ? QStringLiteral("keychain error %1").arg(int(outcome.error))
                                         : outcome.errorString;
}

}  // namespace

KeychainSecureStore::KeychainSecureStore(QString service, std::chrono::milliseconds timeout)
    : m_service(std::move(service)), m_timeout(timeout) {}

QCoro::Task<SecureStoreResult> KeychainSecureStore::read(const QString& key) {
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    const JobOutcome outcome = co_await runJob(job, m_timeout);
    if (outcome.finished && outcome.error == QKeychain::NoError)
        co_return SecureStoreResult{{}, outcome.text};
    if (outcome.finished && outcome.error == QKeychain::EntryNotFound)
        co_return SecureStoreResult{};
    co_return SecureStoreResult{describe(outcome, m_timeout), std::nullopt};
}

QCoro::Task<SecureStoreResult> KeychainSecureStore::write(const QString& key, const QString& value) {
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    const JobOutcome outcome = co_await runJob(job, m_timeout);
    if (outcome.finished && outcome.error == QKeychain::NoError)
        co_return SecureStoreResult{};
    co_return SecureStoreResult{describe(outcome, m_timeout), std::nullopt};
}

QCoro::Task<SecureStoreResult> KeychainSecureStore::remove(const QString& key) {
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const JobOutcome outcome = co_await runJob(job, m_timeout);
    if (outcome.finished && (outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound))
        co_return SecureStoreResult{};
    co_return SecureStoreResult{describe(outcome, m_timeout), std::nullopt};
}

SecureStore& keychainSecureStore() {
    static auto* store = new KeychainSecureStore();
    return *store;
}

}  // namespace vestrel
