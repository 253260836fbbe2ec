#pragma once
// The song database of one source: "metadata.db" with its one table "metadata_items".
// The file is opened lazily on its own worker thread (DatabaseConnection); every
// statement is awaited from the UI thread.

#include "library/database_connection.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <array>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

class QSqlQuery;
class QSqlRecord;

namespace vestrel {

// A column of "metadata_items".
struct MetadataColumn {
    enum class Type { text, integer };
    const char* name;   // column name in the file
    const char* field;  // field name in MetadataItem and in validation messages
    Type type;
    bool nullable;
    int defaultValue;  // used only when `hasDefault`
    bool hasDefault;
    // The column definition as it appears in CREATE TABLE and ALTER TABLE ADD COLUMN.
    QString definition() const;
};

// The generated description of the table: its 20 columns in file order and its key.
class MetadataItemsTable {
public:
    static constexpr const char* tableName = "metadata_items";
    static constexpr int columnCount = 20;
    static const std::array<MetadataColumn, columnCount>& columns();
    static const MetadataColumn& column(const char* name);
    static QStringList primaryKey() { return {QStringLiteral("id")}; }
    static QString createStatement();
};

// One row of "metadata_items".
struct MetadataItem {
    QString id;
    std::optional<QString> coverId;
    std::optional<QString> path;
    std::optional<qint64> modified;  // ms since the epoch
    std::optional<QString> format;
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> album;
    std::optional<QString> albumArtist;
    std::optional<QString> genre;
    std::optional<qint64> year;
    std::optional<qint64> track;
    std::optional<qint64> disc;
    std::optional<qint64> bitrate;
    std::optional<qint64> samplerate;
    std::optional<qint64> duration;  // ms
    std::optional<QString> lyrics;
    qint64 playCount = 0;
    std::optional<qint64> lastPlayed;  // ms since the epoch
    qint64 lyricsTimeOffset = 0;

    bool operator==(const MetadataItem&) const = default;

    // "MetadataItem(id: ..., coverId: ..., ...)"; none is written "null".
    QString toString() const;
    // The 20 keys with the values as stored; none becomes JSON null.
    QJsonObject toJson() const;
    // Column name to value for writing: none is left out, except that id, play_count
    // and lyrics_time_offset are always there.
    QVariantMap toColumns() const;
};

size_t qHash(const MetadataItem& item, size_t seed = 0);

// A field of an insert or update: either absent, or present with a value (for a
// nullable column the value itself may be none).
template <typename T>
struct DbValue {
    bool present = false;
    T value{};

    DbValue() = default;
    // Present with a value; for a nullable column a plain value or std::nullopt will do.
    template <typename U>
    requires(std::constructible_from<T, U&&> && !std::same_as<std::decay_t<U>, DbValue>) DbValue(U&& v)
        : present(true), value(std::forward<U>(v)) {}  // NOLINT: implicit, like a literal
    static DbValue absent() { return {}; }
};

// What an insert or an update writes: only present fields are written.
struct MetadataRowChanges {
    DbValue<QString> id;
    DbValue<std::optional<QString>> coverId;
    DbValue<std::optional<QString>> path;
    DbValue<std::optional<qint64>> modified;
    DbValue<std::optional<QString>> format;
    DbValue<std::optional<QString>> title;
    DbValue<std::optional<QString>> artist;
    DbValue<std::optional<QString>> album;
    DbValue<std::optional<QString>> albumArtist;
    DbValue<std::optional<QString>> genre;
    DbValue<std::optional<qint64>> year;
    DbValue<std::optional<qint64>> track;
    DbValue<std::optional<qint64>> disc;
    DbValue<std::optional<qint64>> bitrate;
    DbValue<std::optional<qint64>> samplerate;
    DbValue<std::optional<qint64>> duration;
    DbValue<std::optional<QString>> lyrics;
    DbValue<qint64> playCount;
    DbValue<std::optional<qint64>> lastPlayed;
    DbValue<qint64> lyricsTimeOffset;
    DbValue<qint64> rowid;

    // The insert form: `id` is required, every other field starts absent.
    static MetadataRowChanges insert(QString id) {
        MetadataRowChanges c;
        c.id = std::move(id);
        return c;
    }

    QString toString() const;
    // Column name to value of the present fields (a present none is a null QVariant).
    QVariantMap toColumns() const;
    // Each problem as (field name, message): a present none in a NOT NULL column, and on
    // an insert an absent id.
    QList<std::pair<QString, QString>> validate(bool isInserting) const;
};

// A write was refused before anything reached the file; the message names the fields.
class DatabaseValidationError : public DatabaseException {
public:
    explicit DatabaseValidationError(QList<std::pair<QString, QString>> problems);
    const QList<std::pair<QString, QString>>& problems() const { return m_problems; }

private:
    QList<std::pair<QString, QString>> m_problems;
};

// Maps result rows to MetadataItem by column name, optionally under a table prefix
// ("prefix.column"). Column positions are looked up once per result.
class MetadataItemReader {
public:
    explicit MetadataItemReader(const QSqlRecord& record, const QString& tablePrefix = {});
    // Throws DatabaseException when id, play_count or lyrics_time_offset is NULL or a
    // column is missing from the result.
    MetadataItem read(const QSqlQuery& query) const;

private:
    std::array<int, MetadataItemsTable::columnCount> m_index{};
};

// A lazily opened connection to "<appSupportDir>/<relativePath>".
std::shared_ptr<DatabaseConnection> openMetadataDB(const QString& relativePath);

class MetadataDB {
public:
    static constexpr int schemaVersion = 6;

    // Installs the migration on the connection; it runs when the file is first opened.
    explicit MetadataDB(std::shared_ptr<DatabaseConnection> connection);

    const MetadataItemsTable& metadataItems() const { return m_table; }
    DatabaseConnection& connection() { return *m_connection; }

    // Reads up to `limit` rows after skipping `offset`, in insertion (rowid) order.
    QCoro::Task<QList<MetadataItem>> selectPage(int limit, int offset);
    // The same rows, each handed to `map` on the database worker as it is read.
    template <typename T>
    QCoro::Task<QList<T>> selectPageMapped(int limit, int offset, std::function<T(MetadataItem&&)> map) {
        std::function<QList<T>(QSqlDatabase&)> job = [limit, offset, cursor = m_cursor,
                                                      map = std::move(map)](QSqlDatabase& db) {
            QList<T> out;
            out.reserve(limit);
            readPage(db, *cursor, limit, offset, [&](MetadataItem&& item) { out.append(map(std::move(item))); });
            return out;
        };
        co_return co_await m_connection->query(std::move(job));
    }
    // Inserts the rows in order, in one transaction: one failing row (a duplicate id)
    // rolls the whole batch back.
    QCoro::Task<> insertBatch(QList<MetadataRowChanges> rows);
    // Deletes every row and inserts `rows` in order, in one transaction.
    QCoro::Task<> replaceAll(QList<MetadataRowChanges> rows);
    // When the table holds the rows of `expectedIds` in this order and no others: deletes
    // the rows of `deletedIds`, then inserts `appended` in order after every row that
    // stays, in one transaction (one failing step leaves the table as it was), and yields
    // true. Otherwise writes nothing and yields false.
    QCoro::Task<bool> replaceSome(QStringList expectedIds, QStringList deletedIds, QList<MetadataRowChanges> appended);
    // Deletes every row, in one transaction.
    QCoro::Task<> deleteAll();
    // Sets the present columns of the row with this id; yields the number of rows changed.
    QCoro::Task<int> updateById(QString id, MetadataRowChanges changes);
    QCoro::Task<qint64> countRows();
    QCoro::Task<int> userVersion();

    // Brings an open file to the current schema (run on the worker when it opens).
    static void migrate(QSqlDatabase& db);

private:
    // Where the last page read ended; touched only on the worker, reset by every write.
    struct PageCursor {
        qint64 offset = -1;
        qint64 lastRowid = 0;
    };

    // The table's ids in rowid order as this connection last wrote or checked them, and
    // the file's state then (the connection, its count of changed rows, the data version
    // that other connections' commits move). While the state is the same, the table
    // still holds these ids and a partial write need not read them back. Touched only on
    // the worker.
    struct KnownOrder {
        const void* handle = nullptr;
        qint64 changes = -1;
        qint64 dataVersion = -1;
        QStringList ids;

        // The file is as this connection last left it.
        bool isCurrent(QSqlDatabase& db) const;
        // ... and the table holds `expected`, in this order.
        bool holds(QSqlDatabase& db, const QStringList& expected) const;
        void remember(QSqlDatabase& db, QStringList inOrder);
        void forget();
    };

    static void readPage(QSqlDatabase& db, PageCursor& cursor, int limit, int offset,
                         const std::function<void(MetadataItem&&)>& sink);

    MetadataItemsTable m_table;
    std::shared_ptr<DatabaseConnection> m_connection;
    std::shared_ptr<PageCursor> m_cursor = std::make_shared<PageCursor>();
    std::shared_ptr<KnownOrder> m_known = std::make_shared<KnownOrder>();
};

}  // namespace vestrel
