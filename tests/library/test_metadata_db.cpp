// The song database file: schema, upgrades of old files, writes and reads.

#include "temp_app_dir.h"

#include "await_task.h"
#include "core/logger.h"
#include "damaged_database.h"
#include "library/database_connection.h"
#include "library/metadata_db.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <functional>
#include <vector>

#include <sys/stat.h>

using namespace vestrel;

// GoogleTest finds this printer through the argument's own namespace, so it has to stand outside
// the anonymous namespace below; a failed comparison then shows the text in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Opens a file directly (not through the worker) for building and inspecting it.
class RawFile {
public:
    // Each object takes a fresh Qt connection name from the counter ("raw-1", then "raw-2"),
    // because adding a connection under a name in use would replace the earlier one. The directory
    // is made first: SQLite creates a missing file but not a missing folder.
    explicit RawFile(const QString& path) : m_name(QStringLiteral("raw-%1").arg(++counter)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
    }
    // The inner braces end the temporary QSqlDatabase handle before the connection is removed; Qt
    // warns that a connection is still in use if a handle to it is alive at that point.
    ~RawFile() {
        { QSqlDatabase::database(m_name).close(); }
        QSqlDatabase::removeDatabase(m_name);
    }
    void exec(const QString& sql) {
        QSqlQuery q(QSqlDatabase::database(m_name));
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    // Rows come back in the order SQLite yields them, with every value still a QVariant. A failing
    // statement is recorded as a test failure and yields an empty list, so callers that index into
    // the result should check its size first.
    QList<QVariantList> rows(const QString& sql) {
        QSqlQuery q(QSqlDatabase::database(m_name));
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        QList<QVariantList> out;
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            out << row;
        }
        return out;
    }
    // (name, type, notnull, default, pk) of every column in file order.
    QList<QVariantList> tableInfo() {
        // notnull is quoted because SQLite also has it as a keyword.
        return rows(
            QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('metadata_items')"));
    }
    // The two value(0) calls fall back to an empty row and an invalid variant, so a failed query
    // gives 0 instead of an out-of-range access.
    int userVersion() { return rows(QStringLiteral("PRAGMA user_version")).value(0).value(0).toInt(); }

private:
    static inline int counter = 0;
    QString m_name;
};

// A file of the first schema: no album_artist, cover_id, lyrics_time_offset or path,
// and the source_type column that version 3 dropped.
void buildVersion1File(const QString& path, bool withSourceType = true) {
    // The raw connection closes when this function returns, so a test can open the file through
    // MetadataDB straight afterwards. The table has 17 columns with source_type and 16 without it.
    RawFile raw(path);
    raw.exec(QStringLiteral("CREATE TABLE metadata_items (id TEXT NOT NULL, %1modified INTEGER NULL, "
                            "format TEXT NULL, title TEXT NULL, artist TEXT NULL, album TEXT NULL, genre TEXT NULL, "
                            "year INTEGER NULL, track INTEGER NULL, disc INTEGER NULL, bitrate INTEGER NULL, "
                            "samplerate INTEGER NULL, duration INTEGER NULL, lyrics TEXT NULL, "
                            "play_count INTEGER NOT NULL DEFAULT 0, last_played INTEGER NULL, PRIMARY KEY (id))")
                 .arg(withSourceType ? QStringLiteral("source_type TEXT NOT NULL DEFAULT 'local', ") : QString()));
    // The ids are deliberately not in sorted order: a page that comes back as b, a, c shows
    // insertion order, while one sorted by id would start with a. The NULLs check that missing
    // values stay missing through an upgrade.
    raw.exec(
        QStringLiteral("INSERT INTO metadata_items (id, title, play_count, duration) VALUES "
                       "('/m/b.mp3', 'B', 3, 1000), ('/m/a.flac', 'A', 0, NULL), ('/m/c.ogg', NULL, 7, 5)"));
    raw.exec(QStringLiteral("PRAGMA user_version = 1"));
}

class MetadataDb : public test::TempAppDir {
protected:
    // Has to name the same file as open() below, since the tests build, damage and inspect through
    // this path what the database object opens.
    QString file() { return path(QStringLiteral("local/metadata.db")); }
    // Each call makes a separate object with its own connection. Tests reset it before looking at
    // the file from outside, so that the file is closed by then.
    std::unique_ptr<MetadataDB> open() {
        return std::make_unique<MetadataDB>(openMetadataDB(QStringLiteral("local/metadata.db")));
    }
};

// Builds an insert with only id and title set. The title is wrapped in its own optional because a
// nullable column has to tell "not part of this write" from "write NULL".
MetadataRowChanges song(const QString& id, const QString& title) {
    auto c = MetadataRowChanges::insert(id);
    c.title = std::optional<QString>(title);
    return c;
}

QStringList ids(const QList<MetadataItem>& items) {
    QStringList out;
    for (const auto& i : items)
        out << i.id;
    return out;
}

TEST_F(MetadataDb, NewFileGetsTheFullTableAndVersion6OnTheWorker) {
    // With this umask a file created in the ordinary way would be readable by group and others, so
    // the 0600 checked below can't come from a strict umask in the environment. The old mask is
    // put back once the file exists.
    const mode_t umask = ::umask(022);
    auto db = open();
    EXPECT_FALSE(QFile::exists(file()));  // nothing happens before the first statement
    QThread* ranOn = nullptr;
    // The lambda writes to a local by reference, which works because the task is awaited before
    // ranOn is read or goes out of scope.
    test::awaitTask(db->connection().execute([&](QSqlDatabase&) { ranOn = QThread::currentThread(); }));
    EXPECT_EQ(ranOn, db->connection().workerThread());
    EXPECT_NE(ranOn, QThread::currentThread());
    EXPECT_EQ(test::awaitTask(db->userVersion()), 6);
    ::umask(umask);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // private
    db.reset();

    RawFile raw(file());
    const QList<QVariantList> info = raw.tableInfo();
    // Stops the test on a wrong count, as the loop below indexes 20 entries.
    ASSERT_EQ(info.size(), 20);
    const auto& columns = MetadataItemsTable::columns();
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(columns[i].name);
        EXPECT_EQ(info[i][0].toString(), QLatin1String(columns[i].name));
        EXPECT_EQ(info[i][1].toString(), columns[i].type == MetadataColumn::Type::text ? "TEXT" : "INTEGER");
        EXPECT_EQ(info[i][2].toInt(), columns[i].nullable ? 0 : 1);
        EXPECT_EQ(info[i][3].toString(), columns[i].hasDefault ? "0" : "");
        EXPECT_EQ(info[i][4].toInt(), i == 0 ? 1 : 0);
    }
    // The primary key's own index is the only one.
    EXPECT_EQ(raw.rows("SELECT name FROM sqlite_master WHERE type = 'index'").size(), 1);
}

TEST_F(MetadataDb, Version1FileUpgradesInOrderAndKeepsEveryRow) {
    buildVersion1File(file());
    auto db = open();
    const QList<MetadataItem> items = test::awaitTask(db->selectPage(1000, 0));
    ASSERT_EQ(ids(items), QStringList({"/m/b.mp3", "/m/a.flac", "/m/c.ogg"}));
    EXPECT_EQ(items[0].title, "B");
    EXPECT_EQ(items[0].playCount, 3);
    EXPECT_EQ(items[0].duration, 1000);
    EXPECT_EQ(items[1].duration, std::nullopt);
    EXPECT_EQ(items[2].title, std::nullopt);
    for (const auto& item : items) {
        EXPECT_EQ(item.lyricsTimeOffset, 0);
        EXPECT_EQ(item.albumArtist, std::nullopt);
        EXPECT_EQ(item.path, std::nullopt);
    }
    EXPECT_EQ(test::awaitTask(db->userVersion()), 6);
    db.reset();

    RawFile raw(file());
    QStringList names;
    for (const auto& column : raw.tableInfo())
        names << column[0].toString();
    // Added columns stand at the end, in the order of the upgrade steps, since SQLite appends
    // them. From 17 columns, dropping source_type and adding four gives the same 20 as a new file.
    EXPECT_EQ(names, QStringList({"id",
                                  "modified",
                                  "format",
                                  "title",
                                  "artist",
                                  "album",
                                  "genre",
                                  "year",
                                  "track",
                                  "disc",
                                  "bitrate",
                                  "samplerate",
                                  "duration",
                                  "lyrics",
                                  "play_count",
                                  "last_played",
                                  "album_artist",
                                  "cover_id",
                                  "lyrics_time_offset",
                                  "path"}));
}

TEST_F(MetadataDb, FailingUpgradeLeavesTheFileAsItWas) {
    // No source_type column: the drop step fails after album_artist was already added.
    buildVersion1File(file(), /*withSourceType=*/false);
    // The second round opens the file with a new connection, so it also shows that the failed
    // first round left nothing on disk that changes the outcome.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto db = open();
        EXPECT_THROW(test::awaitTask(db->countRows()), DatabaseException);
        EXPECT_THROW(test::awaitTask(db->countRows()), DatabaseException);  // retried, fails again
    }
    RawFile raw(file());
    EXPECT_EQ(raw.userVersion(), 1);
    // The 16 columns built above; a kept album_artist would make it 17.
    EXPECT_EQ(raw.tableInfo().size(), 16);  // album_artist rolled back
    EXPECT_EQ(raw.rows("SELECT id FROM metadata_items").size(), 3);
}

TEST_F(MetadataDb, ADamagedFileIsSetAsideWithItsJournalAndANewOneStarted) {
    struct Case {
        const char* name;
        const char* reason;  // SQLite's words
        bool foundByARead;   // not by the opening: that read fails, the next has the new file
    };
    const Case cases[] = {
        {"not a database", "file is not a database", false},
        {"damaged page", "malformed", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file());
        QFile::remove(file() + ".corrupt");
        QFile::remove(file() + ".corrupt-journal");
        QByteArray damaged;
        // Opening does not touch the disk yet, so the file can still be written or damaged after
        // this line and before the first statement.
        auto db = open();
        if (QByteArrayView(c.name) == "not a database") {
            damaged = QByteArray(8192, 'x');
            test::writeAll(file(), damaged);
        } else {
            test::awaitTask(db->insertBatch({song("a", "A"), song("b", "B")}));
            db = open();  // closes the file first
            // Page 1 holds the header and the schema, so with page 2 damaged the file still opens,
            // and the fault shows only when the rows are read.
            test::damageDatabasePage(file(), 2);
            damaged = test::readAll(file());
        }
        // SQLite matches a rollback journal to its database by file name alone, so one left behind
        // would be taken as belonging to the new file.
        test::writeAll(file() + "-journal", "stale journal of the damaged file");

        if (c.foundByARead) {
            EXPECT_THROW(test::awaitTask(db->selectPage(10, 0)), DatabaseException);
        }
        EXPECT_TRUE(test::awaitTask(db->selectPage(10, 0)).isEmpty());
        EXPECT_EQ(test::awaitTask(db->userVersion()), 6);
        test::awaitTask(db->insertBatch({song("c", "C")}));
        // Only "c" is counted: "a" and "b" went aside with the damaged file.
        EXPECT_EQ(test::awaitTask(db->countRows()), 1);
        EXPECT_EQ(db->connection().setAsideCount(), 1);
        EXPECT_TRUE(db->connection().lastSetAsideReason().contains(c.reason))
            << db->connection().lastSetAsideReason().toStdString();
        db.reset();

        EXPECT_EQ(test::readAll(file() + ".corrupt"), damaged);
        EXPECT_FALSE(QFileInfo::exists(file() + "-journal"));  // never played into the new file
    }
}

// Each damage keeps its copy: the first one may still hold the play counts.
TEST_F(MetadataDb, EveryDamagedFileIsKeptAsideUpToAFew) {
    QList<QByteArray> damaged;
    // One damaged file more than may be kept. If the limit were 3, the fills would be a, b, c, d:
    // .corrupt holds a, .corrupt.2 holds b, and .corrupt.3 first gets c and is then replaced by d.
    for (int i = 0; i < DatabaseConnection::kKeptDamagedCopies + 1; ++i) {
        // A different fill letter for each round makes it possible to tell which copy ended up
        // under which name.
        damaged.append(QByteArray(8192, char('a' + i)));
        test::writeAll(file(), damaged.last());
        auto db = open();
        EXPECT_TRUE(test::awaitTask(db->selectPage(10, 0)).isEmpty());
    }
    EXPECT_EQ(test::readAll(file() + ".corrupt"), damaged[0]);
    for (int n = 2; n < DatabaseConnection::kKeptDamagedCopies; ++n)
        EXPECT_EQ(test::readAll(file() + QStringLiteral(".corrupt.%1").arg(n)), damaged[n - 1]) << n;
    // Beyond that the newest copy is replaced, the older ones stay.
    EXPECT_EQ(test::readAll(file() + QStringLiteral(".corrupt.%1").arg(DatabaseConnection::kKeptDamagedCopies)),
              damaged.last());
    EXPECT_FALSE(
        QFileInfo::exists(file() + QStringLiteral(".corrupt.%1").arg(DatabaseConnection::kKeptDamagedCopies + 1)));
}

TEST_F(MetadataDb, AFileWhoseModeIsChangedSaysSo) {
    // The temporary database lives until the end of this statement, so the insert finishes and the
    // file is closed before its mode is changed.
    test::awaitTask(open()->insertBatch({song("a", "A")}));
    ASSERT_TRUE(QFile::setPermissions(file(), QFileDevice::Permissions()));
    // Only text logged from here on is searched, which keeps messages from earlier work out of the
    // check.
    const qsizetype logStart = logger().logText().size();
    auto db = open();
    EXPECT_EQ(test::awaitTask(db->countRows()), 1);
    // Lets events queued for this thread run before the log is read.
    QCoreApplication::processEvents();
    const QString log = logger().logText().mid(logStart);
    EXPECT_TRUE(log.contains("had the mode 0000, set to 0600")) << log.toStdString();
}

TEST_F(MetadataDb, DuplicateIdRollsTheBatchBack) {
    auto db = open();
    test::awaitTask(db->insertBatch({song("x", "X")}));
    // "y" is inserted before the duplicate "x" fails, so the count of 1 below shows that the rows
    // ahead of the failure are undone as well.
    EXPECT_THROW(test::awaitTask(db->insertBatch({song("y", "Y"), song("x", "again"), song("z", "Z")})),
                 DatabaseException);
    EXPECT_EQ(test::awaitTask(db->countRows()), 1);
    // The connection is still usable after the failed transaction.
    test::awaitTask(db->replaceAll({song("c", "C"), song("a", "A"), song("b", "B")}));
    // The rows come back in the order of the list passed in, not sorted by id, and the old "x" is
    // gone.
    EXPECT_EQ(ids(test::awaitTask(db->selectPage(10, 0))), QStringList({"c", "a", "b"}));
}

TEST_F(MetadataDb, InvalidWritesNameTheFieldAndWriteNothing) {
    auto db = open();
    MetadataRowChanges noId;
    noId.title = std::optional<QString>(QStringLiteral("T"));
    try {
        // The valid row comes first on purpose: the zero count at the end shows that it was not
        // written either.
        test::awaitTask(db->insertBatch({song("ok", "fine"), noId}));
        FAIL() << "insert without id was accepted";
    } catch (const DatabaseValidationError& e) {
        ASSERT_EQ(e.problems().size(), 1);
        EXPECT_EQ(e.problems()[0].first, "id");
    }
    MetadataRowChanges nullId;
    // The id is present but null, which differs from leaving it out as an update normally does. No
    // row "ok" exists, so the exception comes from checking the values and not from a matched row.
    nullId.id = QString();
    EXPECT_THROW(test::awaitTask(db->updateById(QStringLiteral("ok"), nullId)), DatabaseValidationError);
    EXPECT_EQ(test::awaitTask(db->countRows()), 0);
}

TEST_F(MetadataDb, UpdateWritesOnlyThePresentColumns) {
    auto db = open();
    auto full = MetadataRowChanges::insert(QStringLiteral("s"));
    full.title = std::optional<QString>(QStringLiteral("Title"));
    // Too large for 32 bits, so a narrowed value would fail the comparison below.
    full.modified = std::optional<qint64>(1700000000123);
    full.duration = std::optional<qint64>(3999);
    full.playCount = 2;
    full.lyricsTimeOffset = -300;
    test::awaitTask(db->insertBatch({full, song("other", "O")}));
    const QList<MetadataItem> before = test::awaitTask(db->selectPage(10, 0));

    MetadataRowChanges played;
    played.playCount = 3;
    played.lastPlayed = std::optional<qint64>(1800000000000);
    EXPECT_EQ(test::awaitTask(db->updateById(QStringLiteral("s"), played)), 1);

    // Whole rows are compared, so a change to a column left out of the update, or to the row
    // "other", would fail the test too.
    QList<MetadataItem> expected = before;
    expected[0].playCount = 3;
    expected[0].lastPlayed = 1800000000000;
    EXPECT_EQ(test::awaitTask(db->selectPage(10, 0)), expected);
}

// A write of the changed rows goes ahead only while the table holds the list it is
// given, in that order, whoever changed the table since this connection last wrote it.
TEST_F(MetadataDb, PartialWriteGoesAheadOnlyOnTheListItWasGiven) {
    struct Case {
        const char* name;
        // Runs after the table is known to hold b, c, a and before the second replaceSome; it gets
        // the database under test and the path for a separate connection.
        std::function<void(MetadataDB&, const QString&)> between;
        bool written;
    };
    const std::vector<Case> cases = {
        {"nothing", [](MetadataDB&, const QString&) {}, true},
        {"a play count written by this connection",
         [](MetadataDB& db, const QString&) {
             // A play count alters neither the ids nor their order, so the list given still
             // matches.
             MetadataRowChanges played;
             played.playCount = 4;
             EXPECT_EQ(test::awaitTask(db.updateById(QStringLiteral("c"), played)), 1);
         },
         true},
        {"a row deleted by another connection",
         [](MetadataDB&, const QString& file) {
             RawFile(file).exec(QStringLiteral("DELETE FROM metadata_items WHERE id = 'c'"));
         },
         false},
        {"the rows reordered by another connection",
         [](MetadataDB&, const QString& file) {
             // Moves "b" behind the other rows by giving it the highest rowid. The ids are the
             // same three, so a check of the set or the count alone would miss the change.
             RawFile(file).exec(QStringLiteral("UPDATE metadata_items SET rowid = 100 WHERE id = 'b'"));
         },
         false},
        {"a row added by this connection",
         [](MetadataDB& db, const QString&) { test::awaitTask(db.insertBatch({song("d", "D")})); }, false},
        {"an id changed by this connection",
         [](MetadataDB& db, const QString&) {
             // The count and the positions stay the same here; just one id differs.
             MetadataRowChanges renamed;
             renamed.id = QStringLiteral("x");
             EXPECT_EQ(test::awaitTask(db.updateById(QStringLiteral("c"), renamed)), 1);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto db = open();
        test::awaitTask(db->replaceAll({song("a", "A"), song("b", "B"), song("c", "C")}));
        // "a" read again: it moves to the end.
        ASSERT_TRUE(test::awaitTask(db->replaceSome({"a", "b", "c"}, {"a"}, {song("a", "A2")})));
        ASSERT_EQ(ids(test::awaitTask(db->selectPage(10, 0))), QStringList({"b", "c", "a"}));
        c.between(*db, file());
        // Read after the change in between, so a refused write is compared with the table as that
        // change left it.
        const QList<MetadataItem> before = test::awaitTask(db->selectPage(10, 0));
        EXPECT_EQ(test::awaitTask(db->replaceSome({"b", "c", "a"}, {"b"}, {song("b", "B2")})), c.written);
        const QList<MetadataItem> after = test::awaitTask(db->selectPage(10, 0));
        if (c.written) {
            EXPECT_EQ(ids(after), QStringList({"c", "a", "b"}));
            EXPECT_EQ(after.last().title, QStringLiteral("B2"));
        } else {
            EXPECT_EQ(after, before);
        }
        // The file is closed and then removed, so the next case starts without rows or rowids from
        // this one.
        db.reset();
        ASSERT_TRUE(QFile::remove(file()));
    }
}

TEST_F(MetadataDb, NullInARequiredColumnFailsTheRead) {
    {
        // The block closes the raw connection before the database opens the file.
        RawFile raw(file());
        // Unlike the regular table, this one allows NULL in play_count, which makes the row below
        // possible.
        raw.exec(
            "CREATE TABLE metadata_items (id TEXT NULL, play_count INTEGER NULL, lyrics_time_offset INTEGER NULL)");
        raw.exec("INSERT INTO metadata_items VALUES ('a', NULL, 0)");
        // The version that new and upgraded files carry.
        raw.exec("PRAGMA user_version = 6");
    }
    auto db = open();
    EXPECT_THROW(test::awaitTask(db->selectPage(10, 0)), DatabaseException);
}

TEST(MetadataItemForms, ColumnMapLeavesOutNoneButKeepsRequiredColumns) {
    MetadataItem item;
    item.id = QStringLiteral("a");
    item.year = 1999;
    const QVariantMap columns = item.toColumns();
    // QVariantMap sorts its keys, so this is alphabetical and not the column order. Two of the
    // four were never assigned: the required columns stay with their defaults, while unset
    // nullable ones are left out.
    EXPECT_EQ(columns.keys(), QStringList({"id", "lyrics_time_offset", "play_count", "year"}));
    EXPECT_TRUE(item.toString().startsWith("MetadataItem(id: a, coverId: null, "));
    // Unlike toColumns(), the JSON form has an entry for all 20 columns, set or not.
    EXPECT_EQ(item.toJson().size(), 20);
    MetadataItem other = item;
    // Equal items must hash equally, or lookups in a QHash or QSet would miss them.
    EXPECT_EQ(qHash(other), qHash(item));
    other.year.reset();
    EXPECT_NE(other, item);
}

}  // namespace
