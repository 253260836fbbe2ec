/*
 * Keeps song metadata in one SQLite table and converts its rows to items, JSON and column maps. A
 * column table and a field walker share one numbering, which drives the SQL text, binding,
 * reading, validation and conversion. A write validates its rows in the coroutine, then passes the
 * connection a job that works on the database; the batch writes there run in a transaction with
 * prepared statements. Two pieces of state outlive a job: a page cursor, and a note of which ids
 * the table holds in rowid order. Each writing job drops both before it changes the table, since a
 * stale one would let a later call rely on rows that have moved.
 */
#include "library/metadata_db.h"

#include "core/app_globals.h"

#include <QHash>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include <sqlite3.h>

namespace vestrel {

namespace {

using Type = MetadataColumn::Type;

// Position carries meaning: entry i must describe the field that forEachField passes with index i,
// because names, null rules and defaults are looked up by that number. A new entry therefore needs
// a matching line there and a step in migrate for existing files. The id is the one column that
// neither allows null nor has a default, so an insert must supply it.
const std::array<MetadataColumn, MetadataItemsTable::columnCount> kColumns = {{
    {"id", "id", Type::text, false, 0, false},
    {"cover_id", "coverId", Type::text, true, 0, false},
    {"path", "path", Type::text, true, 0, false},
    {"modified", "modified", Type::integer, true, 0, false},
    {"format", "format", Type::text, true, 0, false},
    {"title", "title", Type::text, true, 0, false},
    {"artist", "artist", Type::text, true, 0, false},
    {"album", "album", Type::text, true, 0, false},
    {"album_artist", "albumArtist", Type::text, true, 0, false},
    {"genre", "genre", Type::text, true, 0, false},
    {"year", "year", Type::integer, true, 0, false},
    {"track", "track", Type::integer, true, 0, false},
    {"disc", "disc", Type::integer, true, 0, false},
    {"bitrate", "bitrate", Type::integer, true, 0, false},
    {"samplerate", "samplerate", Type::integer, true, 0, false},
    {"duration", "duration", Type::integer, true, 0, false},
    {"lyrics", "lyrics", Type::text, true, 0, false},
    {"play_count", "playCount", Type::integer, false, 0, true},
    {"last_played", "lastPlayed", Type::integer, true, 0, false},
    {"lyrics_time_offset", "lyricsTimeOffset", Type::integer, false, 0, true},
}};

// A double quote inside the name is not escaped, so pass plain column or table names, not
// arbitrary text.
QString quoted(const char* name) { return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"'); }

const QString kTable = quoted(MetadataItemsTable::tableName);

// The bulk paths (page reads, batch inserts) talk to SQLite directly through the
// connection's own handle: going through QSqlQuery costs several microseconds a row in
// QVariant traffic, which a 100,000-song library cannot afford.
sqlite3* handleOf(const QSqlDatabase& db) {
    // The statements built on this handle call SQLite directly, so this code and the Qt driver
    // must use the same SQLite library.
    const QVariant handle = db.driver()->handle();
    // The cast below reinterprets the variant's raw contents, so the stored type has to be proven
    // first; another driver's handle would be read as a wrong pointer.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw DatabaseException(QStringLiteral("No SQLite handle"));
    // constData() gives the address of the stored pointer, hence one extra dereference to reach
    // the connection itself.
    sqlite3* raw = *static_cast<sqlite3* const*>(handle.constData());
    if (!raw)
        throw DatabaseException(QStringLiteral("Database not open"));
    return raw;
}

// Owns one prepared statement and turns SQLite error codes into DatabaseException. Copying is
// disabled because two owners would finalize the same statement twice. The connection is borrowed
// and must stay open for as long as the statement lives.
class Statement {
public:
    Statement(sqlite3* db, const QString& sql) : m_db(db) {
        const QByteArray utf8 = sql.toUtf8();
        // If this throws, the destructor does not run, but nothing leaks: SQLite sets the
        // statement pointer to null when preparing fails.
        check(sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr));
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds are 1-based, as in SQLite. The bytes must outlive the next step.
    void bindUtf8(int index, const QByteArray& utf8) {
        // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text, which is why
        // the caller has to hold the bytes.
        check(sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_STATIC));
    }
    void bind(int index, qint64 value) { check(sqlite3_bind_int64(m_stmt, index, value)); }
    void bindNull(int index) { check(sqlite3_bind_null(m_stmt, index)); }

    // True while a row is available.
    bool step() {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        // SQLITE_DONE is the normal end, also for inserts and deletes that return no rows. Other
        // codes throw, for instance when a duplicate id breaks the primary key.
        if (rc != SQLITE_DONE)
            check(rc);
        return false;
    }
    void reset() {
        // A statement that has been stepped refuses new binds until it is reset. The return value
        // is ignored because it only repeats an error that step() has already thrown.
        sqlite3_reset(m_stmt);
        // A reset alone keeps the old bindings, which would still point at text buffers the caller
        // is about to free.
        sqlite3_clear_bindings(m_stmt);
    }

    // Ask this before integer() or text(): integer() turns a NULL into 0, and the reported type is
    // no longer defined once SQLite has converted the value.
    bool isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    qint64 integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    // Valid until the next step.
    QUtf8StringView utf8(int column) const {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return QUtf8StringView(data, sqlite3_column_bytes(m_stmt, column));
    }
    QString text(int column) const {
        // The file stores UTF-8; converting here is cheaper than asking SQLite for UTF-16.
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        // The length must be asked for after the text pointer, since fetching the text may convert
        // the value and the count has to describe the converted form.
        const int bytes = sqlite3_column_bytes(m_stmt, column);
        // The count is in bytes, not characters: "é" takes 2 bytes but decodes to 1 character, so
        // the size comparison below finds 1 < 2 and trims the buffer.
        QString text = QString::fromUtf8(data, bytes);
        // The decoder reserves one character per byte; a text beyond ASCII comes out
        // shorter. Rows stay in the library for the whole run, so they give the rest back.
        if (text.size() < bytes)
            text.squeeze();
        return text;
    }

private:
    void check(int rc) const {
        if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw DatabaseException(QString::fromUtf8(sqlite3_errmsg(m_db)), rc);
    }

    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// Calls f(columnIndex, field) for the 20 fields in column order.
template <typename Row, typename F>
void forEachField(Row& r, F&& f) {
    // The numbers index kColumns. One template serves MetadataItem and MetadataRowChanges, const
    // or not, because both name these fields alike. The rowid of a MetadataRowChanges is not
    // passed, so callers that need it handle it separately, after the fields.
    f(0, r.id);
    f(1, r.coverId);
    f(2, r.path);
    f(3, r.modified);
    f(4, r.format);
    f(5, r.title);
    f(6, r.artist);
    f(7, r.album);
    f(8, r.albumArtist);
    f(9, r.genre);
    f(10, r.year);
    f(11, r.track);
    f(12, r.disc);
    f(13, r.bitrate);
    f(14, r.samplerate);
    f(15, r.duration);
    f(16, r.lyrics);
    f(17, r.playCount);
    f(18, r.lastPlayed);
    f(19, r.lyricsTimeOffset);
}

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

// A null string becomes a typed null variant, which is bound as SQL NULL, while an empty string
// stays an empty text. The two must not be merged, because NOT NULL accepts the empty one.
QVariant toVariant(const QString& v) { return v.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(v); }
QVariant toVariant(qint64 v) { return QVariant(v); }
// The plain overloads have to stand above this template: QString and qint64 bring in no names from
// this namespace, so the inner call sees just what is declared before it.
template <typename T>
QVariant toVariant(const std::optional<T>& v) {
    return v ? toVariant(*v) : QVariant(QMetaType::fromType<T>());
}

QString toText(const QString& v) { return v; }
QString toText(qint64 v) { return QString::number(v); }
template <typename T>
QString toText(const std::optional<T>& v) {
    return v ? toText(*v) : QStringLiteral("null");
}

QJsonValue toJsonValue(const QString& v) { return v; }
QJsonValue toJsonValue(qint64 v) { return v; }
template <typename T>
QJsonValue toJsonValue(const std::optional<T>& v) {
    return v ? toJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

// Tells whether a value would be stored as NULL: an empty optional or a null QString. A plain
// integer cannot be none, and an empty but non-null string is not none either.
template <typename T>
bool isNone(const T& v) {
    if constexpr (IsOptional<T>::value)
        return !v.has_value();
    else if constexpr (std::is_same_v<T, QString>)
        return v.isNull();
    else
        return false;
}

// The optional overloads keep NULL apart from a real value; the plain ones below would turn it
// into an empty string or 0, so their caller rejects NULL first.
void readInto(const QVariant& v, std::optional<QString>& out) {
    if (v.isNull())
        out.reset();
    else
        out = v.toString();
}
void readInto(const QVariant& v, std::optional<qint64>& out) {
    if (v.isNull())
        out.reset();
    else
        out = v.toLongLong();
}
void readInto(const QVariant& v, QString& out) { out = v.toString(); }
void readInto(const QVariant& v, qint64& out) { out = v.toLongLong(); }

// For the names "id" and "title" the statement ends in ("id", "title") VALUES (?, ?), and the
// marks are bound in the order of the names. An empty list would give invalid SQL; it does not
// arise here because validated inserts contain at least the id.
QString insertStatement(const QStringList& columns) {
    QStringList marks;
    marks.reserve(columns.size());
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO ") + kTable + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The present fields of a companion as quoted column names and values, in column order.
void presentColumns(const MetadataRowChanges& c, QStringList& names, QVariantList& values) {
    forEachField(c, [&](int index, const auto& field) {
        if (field.present) {
            names << quoted(kColumns[index].name);
            values << toVariant(field.value);
        }
    });
    // The rowid comes last, and insertRows binds it last as well; the two orders must stay the
    // same.
    if (c.rowid.present) {
        names << QStringLiteral("rowid");
        values << QVariant(c.rowid.value);
    }
}

// Which fields of a companion are present, one bit per column (bit 20: rowid).
quint32 presenceMask(const MetadataRowChanges& c) {
    // A row with just an id (bit 0) and a title (bit 5) gives 1 + 32 = 33; with its own rowid, bit
    // 20 adds 1048576. The 32 bits leave room for at most 31 columns beside the rowid.
    quint32 mask = 0;
    forEachField(c, [&](int index, const auto& field) {
        if (field.present)
            mask |= 1u << index;
    });
    if (c.rowid.present)
        mask |= 1u << MetadataItemsTable::columnCount;
    return mask;
}

// Texts are bound as UTF-8, the file's own encoding; `keep` holds the bytes until the
// statement has run.
void bindValue(Statement& st, int index, const QString& v, std::vector<QByteArray>& keep) {
    // Null and empty part here: a null string is stored as NULL, an empty one as a text of length
    // zero.
    if (v.isNull()) {
        st.bindNull(index);
    } else {
        keep.push_back(v.toUtf8());
        st.bindUtf8(index, keep.back());
    }
}
void bindValue(Statement& st, int index, qint64 v, std::vector<QByteArray>&) { st.bind(index, v); }
template <typename T>
void bindValue(Statement& st, int index, const std::optional<T>& v, std::vector<QByteArray>& keep) {
    if (v)
        bindValue(st, index, *v, keep);
    else
        st.bindNull(index);
}

// Inserts the rows with prepared statements, one per combination of present columns.
void insertRows(QSqlDatabase& db, const QList<MetadataRowChanges>& rows) {
    sqlite3* handle = handleOf(db);
    // Absent columns are left out of the statement rather than bound as NULL, so that the table's
    // defaults apply, such as 0 for play_count. That is why each mask needs its own SQL. Rows that
    // set the same columns share one statement, and a uniform batch is prepared once.
    std::map<quint32, std::unique_ptr<Statement>> prepared;
    std::vector<QByteArray> keep;
    // A row binds at most one text per column, so the vector does not grow while binding, and
    // clear() keeps this capacity for the next row.
    keep.reserve(MetadataItemsTable::columnCount);
    for (const MetadataRowChanges& row : rows) {
        const quint32 mask = presenceMask(row);
        auto it = prepared.find(mask);
        if (it == prepared.end()) {
            QStringList names;
            QVariantList unused;
            presentColumns(row, names, unused);
            it = prepared.emplace(mask, std::make_unique<Statement>(handle, insertStatement(names))).first;
        }
        Statement& st = *it->second;
        int index = 0;
        keep.clear();
        // Binding walks the fields in the same order as presentColumns did, so the n-th present
        // field meets the n-th question mark. Here index counts present fields and not columns:
        // with id and title set, title is bound at 2 although its column number is 5.
        forEachField(row, [&](int, const auto& field) {
            if (field.present)
                bindValue(st, ++index, field.value, keep);
        });
        if (row.rowid.present)
            st.bind(++index, row.rowid.value);
        // A failure throws out of the loop. The statements are finalized while the stack unwinds,
        // before inTransaction rolls back.
        st.step();
        st.reset();
    }
}

void deleteRowsById(QSqlDatabase& db, const QStringList& ids) {
    if (ids.isEmpty())
        return;
    Statement st(handleOf(db), QStringLiteral("DELETE FROM ") + kTable + QStringLiteral(" WHERE \"id\" = ?1"));
    for (const QString& id : ids) {
        // The named variable keeps the bytes alive through step(); a temporary passed to bindUtf8
        // would be gone by then. An id that is not in the table deletes nothing and is no error.
        const QByteArray utf8 = id.toUtf8();
        st.bindUtf8(1, utf8);
        st.step();
        st.reset();
    }
}

// The table's ids in rowid order are exactly `ids`.
bool holdsIdsInOrder(QSqlDatabase& db, const QStringList& ids) {
    Statement st(handleOf(db), QStringLiteral("SELECT \"id\" FROM ") + kTable + QStringLiteral(" ORDER BY rowid"));
    qsizetype at = 0;
    while (st.step()) {
        // The size test comes first because it guards ids[at]. For a table a, b, c and a list a, b
        // the third row finds at == 2 and fails here; for a table with just a, the loop ends at 1
        // and the final comparison with 2 fails.
        if (at == ids.size() || st.isNull(0) || !QAnyStringView::equal(st.utf8(0), ids[at]))
            return false;
        ++at;
    }
    return at == ids.size();
}

// The file as this connection sees it: which connection, how many rows it has changed,
// and the data version, which moves with every commit of another connection.
struct FileState {
    const void* handle = nullptr;
    qint64 changes = -1;
    qint64 dataVersion = -1;
};

// Both counters are needed: the change count covers writes through this connection, and the data
// version covers commits by others but does not move for this connection's own.
FileState fileStateOf(QSqlDatabase& db) {
    sqlite3* handle = handleOf(db);
    Statement st(handle, QStringLiteral("PRAGMA data_version"));
    const qint64 version = st.step() ? st.integer(0) : -1;
    return {handle, qint64(sqlite3_total_changes64(handle)), version};
}

// The ids of `rows` in insert order, or none when a row names its own rowid (the
// table's order is then not the list's).
std::optional<QStringList> insertedIds(const QList<MetadataRowChanges>& rows) {
    QStringList ids;
    ids.reserve(rows.size());
    for (const MetadataRowChanges& row : rows) {
        if (row.rowid.present)
            return std::nullopt;
        ids.append(row.id.value);
    }
    return ids;
}

void deleteRows(QSqlDatabase& db) {
    QSqlQuery query(db);
    checkSql(query.exec(QStringLiteral("DELETE FROM ") + kTable), query);
}

// Runs `body` inside BEGIN ... COMMIT; any failure rolls back and is rethrown.
template <typename F>
void inTransaction(QSqlDatabase& db, F&& body) {
    // Starting stands outside the try block, so a transaction that never began is not rolled back.
    // SQLite does not nest BEGIN, so a body must not call this again on the same connection.
    checkSql(db.transaction(), db);
    try {
        body();
        // Committing inside the try block means a failed commit is rolled back too, instead of
        // leaving the transaction open for the next job.
        checkSql(db.commit(), db);
    } catch (...) {
        db.rollback();
        throw;
    }
}

void validateAll(const QList<MetadataRowChanges>& rows, bool isInserting) {
    for (const MetadataRowChanges& row : rows) {
        // Stops at the first bad row but reports all the problems of that row. The callers run
        // this before they queue a job, so a bad batch does not reach the database.
        auto problems = row.validate(isInserting);
        if (!problems.isEmpty())
            throw DatabaseValidationError(std::move(problems));
    }
}

void exec(QSqlDatabase& db, const QString& sql) {
    QSqlQuery query(db);
    checkSql(query.exec(sql), query);
}

int readUserVersion(QSqlDatabase& db) {
    QSqlQuery query(db);
    checkSql(query.exec(QStringLiteral("PRAGMA user_version")), query);
    // SQLite reports 0 for a file that has never set a version, which migrate takes as a table
    // still to be created.
    return query.next() ? query.value(0).toInt() : 0;
}

// SQLite adds a NOT NULL column to an existing table only if it has a non-null default, so a later
// column needs to be nullable or carry one, as lyrics_time_offset does.
QString addColumn(const char* name) {
    return QStringLiteral("ALTER TABLE ") + kTable + QStringLiteral(" ADD COLUMN ") +
           MetadataItemsTable::column(name).definition();
}

}  // namespace

bool MetadataDB::KnownOrder::isCurrent(QSqlDatabase& db) const {
    // A null handle marks the note as empty, so nothing is asked of the database. Otherwise one
    // differing value is enough to distrust it: a note taken at 500 changes is stale once the
    // count reads 501.
    if (!handle)
        return false;
    const FileState now = fileStateOf(db);
    return now.handle == handle && now.changes == changes && now.dataVersion == dataVersion;
}

bool MetadataDB::KnownOrder::holds(QSqlDatabase& db, const QStringList& expected) const {
    return isCurrent(db) && ids == expected;
}

void MetadataDB::KnownOrder::remember(QSqlDatabase& db, QStringList inOrder) {
    // The state is read before a member is assigned, so an exception here leaves the note as it
    // was. Call this after the writes it describes, or their changes would make it stale at once.
    const FileState now = fileStateOf(db);
    handle = now.handle;
    changes = now.changes;
    dataVersion = now.dataVersion;
    ids = std::move(inOrder);
}

void MetadataDB::KnownOrder::forget() {
    handle = nullptr;
    changes = -1;
    dataVersion = -1;
    ids.clear();
}

// Used both for creating the table and for adding columns, so new and migrated files get the same
// definition. play_count gives "play_count" INTEGER NOT NULL DEFAULT 0, and cover_id gives
// "cover_id" TEXT NULL.
QString MetadataColumn::definition() const {
    QString sql = quoted(name) + (type == Type::text ? QStringLiteral(" TEXT") : QStringLiteral(" INTEGER"));
    sql += nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
    if (hasDefault)
        sql += QStringLiteral(" DEFAULT ") + QString::number(defaultValue);
    return sql;
}

const std::array<MetadataColumn, MetadataItemsTable::columnCount>& MetadataItemsTable::columns() { return kColumns; }

const MetadataColumn& MetadataItemsTable::column(const char* name) {
    for (const MetadataColumn& c : kColumns) {
        if (std::strcmp(c.name, name) == 0)
            return c;
    }
    // Reached for a name that is not in kColumns, so a misspelt name in a migration step raises an
    // error instead of producing wrong SQL.
    throw std::out_of_range(name);
}

QString MetadataItemsTable::createStatement() {
    QStringList parts;
    for (const MetadataColumn& c : kColumns)
        parts << c.definition();
    // A text primary key does not replace SQLite's own rowid. The hidden rowid stays separate and
    // records insertion order, which paging and the order checks depend on.
    parts << QStringLiteral("PRIMARY KEY (\"id\")");
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + kTable + QStringLiteral(" (") +
           parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// ---- MetadataItem ----

QString MetadataItem::toString() const {
    QStringList parts;
    forEachField(*this, [&](int index, const auto& field) {
        parts << QLatin1String(kColumns[index].field) + QStringLiteral(": ") + toText(field);
    });
    return QStringLiteral("MetadataItem(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QJsonObject MetadataItem::toJson() const {
    QJsonObject json;
    forEachField(*this, [&](int index, const auto& field) {
        json.insert(QLatin1String(kColumns[index].field), toJsonValue(field));
    });
    return json;
}

QVariantMap MetadataItem::toColumns() const {
    QVariantMap map;
    forEachField(*this, [&](int index, const auto& field) {
        // Empty nullable fields are left out, while the columns that forbid null are entered in
        // every case. The map sorts by key, so its order is not the column order.
        if (!isNone(field) || !kColumns[index].nullable)
            map.insert(QLatin1String(kColumns[index].name), toVariant(field));
    });
    return map;
}

size_t qHash(const MetadataItem& item, size_t seed) {
    QtPrivate::QHashCombine combine;
    forEachField(item, [&](int, const auto& field) {
        using T = std::decay_t<decltype(field)>;
        // Adding 1 separates an empty optional, which counts as 0, from a value whose own hash is
        // 0. The leading :: is needed because this function's name hides Qt's qHash overloads
        // inside the namespace.
        if constexpr (IsOptional<T>::value)
            seed = combine(seed, field ? ::qHash(*field, 0) + 1 : 0);
        else
            seed = combine(seed, ::qHash(field, 0));
    });
    return seed;
}

// ---- MetadataRowChanges ----

QString MetadataRowChanges::toString() const {
    QStringList parts;
    // Three states stay distinguishable in the text: an absent field, a present field holding
    // null, and a value.
    auto text = [](const auto& field) {
        return field.present ? toText(field.value) : QStringLiteral("Value.absent()");
    };
    forEachField(*this, [&](int index, const auto& field) {
        parts << QLatin1String(kColumns[index].field) + QStringLiteral(": ") + text(field);
    });
    parts << QStringLiteral("rowid: ") + text(rowid);
    return QStringLiteral("MetadataRowChanges(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QVariantMap MetadataRowChanges::toColumns() const {
    QVariantMap map;
    forEachField(*this, [&](int index, const auto& field) {
        // Presence decides, not the value: a field set to null stays in the map as a null variant,
        // because it means "write NULL" and not "leave alone".
        if (field.present)
            map.insert(QLatin1String(kColumns[index].name), toVariant(field.value));
    });
    if (rowid.present)
        map.insert(QStringLiteral("rowid"), QVariant(rowid.value));
    return map;
}

// A present null is rejected for inserts and updates alike, whereas an absent field counts as a
// problem just for an insert into a column with neither null nor default. Changes with nothing set
// give one problem for an insert, the id being required, and none for an update.
QList<std::pair<QString, QString>> MetadataRowChanges::validate(bool isInserting) const {
    QList<std::pair<QString, QString>> problems;
    forEachField(*this, [&](int index, const auto& field) {
        const MetadataColumn& column = kColumns[index];
        if (field.present) {
            if (!column.nullable && isNone(field.value))
                problems.append({QLatin1String(column.field), QStringLiteral("must not be null")});
        } else if (isInserting && !column.nullable && !column.hasDefault) {
            problems.append({QLatin1String(column.field), QStringLiteral("is required")});
        }
    });
    return problems;
}

// The base class is initialized before the members, so the message is built from the list before
// the list is moved into m_problems. A missing id reads "Invalid data: id: is required".
DatabaseValidationError::DatabaseValidationError(QList<std::pair<QString, QString>> problems)
    : DatabaseException([&] {
          QStringList parts;
          for (const auto& [field, message] : problems)
              parts << field + QStringLiteral(": ") + message;
          return QStringLiteral("Invalid data: ") + parts.join(QStringLiteral("; "));
      }()),
      m_problems(std::move(problems)) {}

// ---- reading ----

MetadataItemReader::MetadataItemReader(const QSqlRecord& record, const QString& tablePrefix) {
    const QString prefix = tablePrefix.isEmpty() ? QString() : tablePrefix + QLatin1Char('.');
    // Positions are looked up once here so that reading a row needs no search by name. With the
    // prefix t, the id is sought as t.id; a column the record lacks gets -1.
    for (int i = 0; i < MetadataItemsTable::columnCount; ++i)
        m_index[i] = record.indexOf(prefix + QLatin1String(kColumns[i].name));
}

MetadataItem MetadataItemReader::read(const QSqlQuery& query) const {
    MetadataItem item;
    forEachField(item, [&](int index, auto& field) {
        const int at = m_index[index];
        // A column missing from the query counts as null: nullable fields come out empty, but a
        // query without id, play_count or lyrics_time_offset fails below. The query must stand on
        // a row and have the same columns as the record given to the constructor.
        const QVariant value = at >= 0 ? query.value(at) : QVariant();
        if (!kColumns[index].nullable && value.isNull()) {
            throw DatabaseException(QStringLiteral("Null value in non-nullable column ") +
                                    QLatin1String(kColumns[index].name));
        }
        readInto(value, field);
    });
    return item;
}

// ---- MetadataDB ----

std::shared_ptr<DatabaseConnection> openMetadataDB(const QString& relativePath) {
    return std::make_shared<DatabaseConnection>(appSupportDir() + QLatin1Char('/') + relativePath);
}

MetadataDB::MetadataDB(std::shared_ptr<DatabaseConnection> connection) : m_connection(std::move(connection)) {
    m_connection->setSetup(&MetadataDB::migrate);
}

void MetadataDB::migrate(QSqlDatabase& db) {
    const int version = readUserVersion(db);
    if (version == schemaVersion)
        return;
    if (version > schemaVersion)
        return;  // a file from a newer program: left as it is
    // Every step and the new version commit together, so a failing step leaves the
    // file exactly as it was.
    inTransaction(db, [&] {
        // A new table already has its final shape, so the upgrade steps are skipped; adding a
        // column that exists would fail.
        if (version == 0) {
            exec(db, MetadataItemsTable::createStatement());
        } else {
            // The steps are separate ifs in ascending order, so a file runs every one above its
            // version. A file at version 3 skips the first two and gains cover_id,
            // lyrics_time_offset and path. Added columns land at the end of the table, which does
            // no harm because the statements name their columns.
            if (version < 2)
                exec(db, addColumn("album_artist"));
            if (version < 3)
                exec(db, QStringLiteral("ALTER TABLE ") + kTable + QStringLiteral(" DROP COLUMN \"source_type\""));
            if (version < 4)
                exec(db, addColumn("cover_id"));
            if (version < 5)
                exec(db, addColumn("lyrics_time_offset"));
            if (version < 6)
                exec(db, addColumn("path"));
        }
        exec(db, QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion));
    });
}

void MetadataDB::readPage(QSqlDatabase& db, PageCursor& cursor, int limit, int offset,
                          const std::function<void(MetadataItem&&)>& sink) {
    QStringList names = {QStringLiteral("rowid")};
    for (const MetadataColumn& c : kColumns)
        names << quoted(c.name);
    const QString select =
        QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + kTable;
    // Reading on from where the previous page ended walks only the rows it returns; an
    // OFFSET would step over every earlier row again.
    const bool continues = cursor.offset == offset;
    Statement st(handleOf(db), select + (continues ? QStringLiteral(" WHERE rowid > ?1 ORDER BY rowid LIMIT ?2")
                                                   : QStringLiteral(" ORDER BY rowid LIMIT ?2 OFFSET ?1")));
    // Both forms number their parameters alike, with ?1 as the start and ?2 as the limit, so one
    // pair of binds serves either.
    st.bind(1, continues ? cursor.lastRowid : qint64(offset));
    st.bind(2, qint64(limit));
    qint64 count = 0;
    qint64 lastRowid = cursor.lastRowid;
    while (st.step()) {
        MetadataItem item;
        forEachField(item, [&](int index, auto& field) {
            // Column 0 is the rowid, so each field sits one place to the right of its kColumns
            // index.
            const int column = index + 1;
            using T = std::decay_t<decltype(field)>;
            if (st.isNull(column)) {
                if constexpr (IsOptional<T>::value)
                    field.reset();
                else
                    throw DatabaseException(QStringLiteral("Null value in non-nullable column ") +
                                            QLatin1String(kColumns[index].name));
            } else if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, std::optional<QString>>) {
                field = st.text(column);
            } else {
                field = st.integer(column);
            }
        });
        lastRowid = st.integer(0);
        ++count;
        sink(std::move(item));
    }
    // The cursor moves after the loop has finished. If a row or the sink throws, it still
    // describes the end of the previous page.
    cursor.offset = qint64(offset) + count;
    cursor.lastRowid = lastRowid;
}

QCoro::Task<QList<MetadataItem>> MetadataDB::selectPage(int limit, int offset) {
    // Uses the mapped read with a function that hands each item on unchanged, so plain and mapped
    // pages share one path.
    std::function<MetadataItem(MetadataItem &&)> identity = [](MetadataItem&& item) { return std::move(item); };
    co_return co_await selectPageMapped(limit, offset, std::move(identity));
}

QCoro::Task<> MetadataDB::insertBatch(QList<MetadataRowChanges> rows) {
    validateAll(rows, true);
    std::function<void(QSqlDatabase&)> job = [rows = std::move(rows), cursor = m_cursor,
                                              known = m_known](QSqlDatabase& db) {
        // The job captures the cursor and the note themselves rather than this. The -1 matches no
        // page offset, so the next page is located by counting from the start.
        cursor->offset = -1;
        // The note is not renewed afterwards, so replaceSome has to read the ids back until a
        // replaceAll or a successful replaceSome records them again.
        known->forget();
        inTransaction(db, [&] { insertRows(db, rows); });
    };
    co_await m_connection->execute(std::move(job));
}

QCoro::Task<> MetadataDB::replaceAll(QList<MetadataRowChanges> rows) {
    validateAll(rows, true);
    std::function<void(QSqlDatabase&)> job = [rows = std::move(rows), cursor = m_cursor,
                                              known = m_known](QSqlDatabase& db) {
        cursor->offset = -1;
        known->forget();
        inTransaction(db, [&] {
            deleteRows(db);
            insertRows(db, rows);
        });
        // Recorded after the commit, so a rolled-back replacement leaves the note empty. If a row
        // names its own rowid, the order is not known from the list and the note stays empty as
        // well.
        if (std::optional<QStringList> ids = insertedIds(rows))
            known->remember(db, std::move(*ids));
    };
    co_await m_connection->execute(std::move(job));
}

QCoro::Task<bool> MetadataDB::replaceSome(QStringList expectedIds, QStringList deletedIds,
                                          QList<MetadataRowChanges> appended) {
    validateAll(appended, true);
    std::function<bool(QSqlDatabase&)> job = [expectedIds = std::move(expectedIds), deletedIds = std::move(deletedIds),
                                              appended = std::move(appended), cursor = m_cursor,
                                              known = m_known](QSqlDatabase& db) {
        cursor->offset = -1;
        bool holdsExpected = false;
        inTransaction(db, [&] {
            // Reading every id back costs a pass over the whole table; when nothing has
            // touched the file since this connection last wrote or checked these ids, the
            // table holds them still.
            holdsExpected = known->holds(db, expectedIds) || holdsIdsInOrder(db, expectedIds);
            known->forget();
            // Returning from the body commits a transaction that wrote nothing. The table stays as
            // it was and the caller gets false.
            if (!holdsExpected)
                return;
            // Rows without an explicit rowid are numbered after the largest one left, so
            // the appended rows read back after every row that stays.
            deleteRowsById(db, deletedIds);
            insertRows(db, appended);
        });
        if (!holdsExpected)
            return false;
        if (const std::optional<QStringList> added = insertedIds(appended)) {
            QStringList now;
            if (deletedIds.isEmpty()) {
                now = expectedIds;
            } else {
                // The new order is derived without reading the table: expected a, b, c with b
                // deleted and d appended gives a, c, d. The set keeps this to one pass over the
                // expected ids instead of a search through the deleted ones for each.
                const QSet<QString> gone(deletedIds.cbegin(), deletedIds.cend());
                now.reserve(expectedIds.size() - deletedIds.size() + added->size());
                for (const QString& id : expectedIds) {
                    if (!gone.contains(id))
                        now.append(id);
                }
            }
            now.append(*added);
            known->remember(db, std::move(now));
        }
        return true;
    };
    co_return co_await m_connection->query(std::move(job));
}

QCoro::Task<> MetadataDB::deleteAll() {
    std::function<void(QSqlDatabase&)> job = [cursor = m_cursor, known = m_known](QSqlDatabase& db) {
        cursor->offset = -1;
        known->forget();
        inTransaction(db, [&] { deleteRows(db); });
    };
    co_await m_connection->execute(std::move(job));
}

QCoro::Task<int> MetadataDB::updateById(QString id, MetadataRowChanges changes) {
    auto problems = changes.validate(false);
    if (!problems.isEmpty())
        throw DatabaseValidationError(std::move(problems));
    QStringList names;
    QVariantList values;
    presentColumns(changes, names, values);
    // An UPDATE without a SET list is invalid SQL. The 0 returned here looks the same as the 0 for
    // an id that is not in the table.
    if (names.isEmpty())
        co_return 0;
    // A change of other columns leaves the ids and their order as they were.
    const bool keepsOrder = !changes.id.present && !changes.rowid.present;
    std::function<int(QSqlDatabase&)> job = [id = std::move(id), names, values, cursor = m_cursor, known = m_known,
                                             keepsOrder](QSqlDatabase& db) {
        cursor->offset = -1;
        // Has to be asked before the UPDATE, which raises the change count and would make the note
        // look stale.
        const bool wasKnown = keepsOrder && known->isCurrent(db);
        // Takes the list out before forget() clears it, without copying. If the UPDATE throws, the
        // note stays empty; if it succeeds, the same ids are recorded with the new counters.
        QStringList ids = std::exchange(known->ids, {});
        known->forget();
        QStringList sets;
        for (const QString& name : names)
            sets << name + QStringLiteral(" = ?");
        QSqlQuery query(db);
        checkSql(query.prepare(QStringLiteral("UPDATE ") + kTable + QStringLiteral(" SET ") +
                               sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE \"id\" = ?")),
                 query);
        // The marks are filled in SQL order, the new values first and the id last. Changing just
        // the title binds it at 0 and the id at 1, since QSqlQuery counts from 0, unlike
        // Statement.
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values[i]);
        query.bindValue(int(values.size()), id);
        checkSql(query.exec(), query);
        const int changed = query.numRowsAffected();
        if (wasKnown)
            known->remember(db, std::move(ids));
        return changed;
    };
    co_return co_await m_connection->query(std::move(job));
}

QCoro::Task<qint64> MetadataDB::countRows() {
    std::function<qint64(QSqlDatabase&)> job = [](QSqlDatabase& db) {
        QSqlQuery query(db);
        checkSql(query.exec(QStringLiteral("SELECT COUNT(*) FROM ") + kTable), query);
        // COUNT(*) returns one row even for an empty table, so an empty library gives 0 through
        // the normal branch.
        return query.next() ? query.value(0).toLongLong() : qint64(0);
    };
    co_return co_await m_connection->query(std::move(job));
}

QCoro::Task<int> MetadataDB::userVersion() {
    std::function<int(QSqlDatabase&)> job = [](QSqlDatabase& db) { return readUserVersion(db); };
    co_return co_await m_connection->query(std::move(job));
}

}  // namespace vestrel
