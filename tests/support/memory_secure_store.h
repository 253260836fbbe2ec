#pragma once
// A secure store held in memory, for tests: it can be told to refuse reads, writes or
// removals, and counts what it was asked to do.

#include "settings/secure_store.h"

#include <QMap>
#include <QStringList>

namespace vestrel::test {

class MemorySecureStore final : public SecureStore {
public:
    QMap<QString, QString> entries;
    QString failReads;   // when not empty, every read fails with this error
    QString failWrites;  // likewise for writes
    QString failRemoves;
    QStringList writtenKeys;
    QStringList removedKeys;

    QCoro::Task<SecureStoreResult> read(const QString& key) override {
        if (!failReads.isEmpty())
            co_return SecureStoreResult{failReads, std::nullopt};
        if (!entries.contains(key))
            co_return SecureStoreResult{};
        co_return SecureStoreResult{{}, entries.value(key)};
    }

    QCoro::Task<SecureStoreResult> write(const QString& key, const QString& value) override {
        if (!failWrites.isEmpty())
            co_return SecureStoreResult{failWrites, std::nullopt};
        entries.insert(key, value);
        writtenKeys << key;
        co_return SecureStoreResult{};
    }

    QCoro::Task<SecureStoreResult> remove(const QString& key) override {
        if (!failRemoves.isEmpty())
            co_return SecureStoreResult{failRemoves, std::nullopt};
        entries.remove(key);
        removedKeys << key;
        co_return SecureStoreResult{};
    }
};

}  // namespace vestrel::test
