#pragma once
// The secure credential store: passwords by key, kept by the desktop's keyring. Every
// operation completes with a result instead of throwing; a failing keyring is an ordinary
// case that the caller logs.

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

namespace vestrel {

struct SecureStoreResult {
    // Empty on success, otherwise why the store refused. Never holds the secret.
    QString error;
    // A read's stored text; none when the key has no entry (or for writes and removals).
    std::optional<QString> value;

    bool ok() const { return error.isEmpty(); }
};

class SecureStore {
public:
    virtual ~SecureStore() = default;

    virtual QCoro::Task<SecureStoreResult> read(const QString& key) = 0;
    virtual QCoro::Task<SecureStoreResult> write(const QString& key, const QString& value) = 0;
    // Removing a key that has no entry succeeds.
    virtual QCoro::Task<SecureStoreResult> remove(const QString& key) = 0;
};

// The store over QtKeychain (Secret Service or KWallet), one fixed service name. A keyring
// that does not answer within `timeout` counts as failed, so no caller waits for ever.
class KeychainSecureStore final : public SecureStore {
public:
    static constexpr auto kDefaultTimeout = std::chrono::milliseconds(15000);
    static inline const QString kServiceName = QStringLiteral("vestrel");

    explicit KeychainSecureStore(QString service = kServiceName, std::chrono::milliseconds timeout = kDefaultTimeout);

    QCoro::Task<SecureStoreResult> read(const QString& key) override;
    QCoro::Task<SecureStoreResult> write(const QString& key, const QString& value) override;
    QCoro::Task<SecureStoreResult> remove(const QString& key) override;

private:
    QString m_service;
    std::chrono::milliseconds m_timeout;
};

// The process-wide keyring store, created on first use.
SecureStore& keychainSecureStore();

}  // namespace vestrel
