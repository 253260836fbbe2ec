// Source configuration: loading and saving "config.json", the password store and the
// clients it creates.

#include "await_task.h"
#include "memory_secure_store.h"
#include "temp_app_dir.h"

#include "core/app_globals.h"
#include "core/logger.h"
#include "settings/client_factories.h"
#include "settings/config.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <map>

using namespace vestrel;

namespace vestrel {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// ServerCredentials and not in the unnamed one below. With it a failed comparison shows the three
// fields as text.
void PrintTo(const ServerCredentials& c, std::ostream* os) {
    *os << "{" << c.baseUrl.toStdString() << ", " << c.username.toStdString() << ", " << c.password.toStdString()
        << "}";
}
}  // namespace vestrel

namespace {

// The client classes are not needed here: a client is an opaque handle whose identity
// tells which credentials the factory was given.
template <typename T>
std::shared_ptr<T> opaqueHandle() {
    // The returned pointer shares ownership of a single char and holds that char's address as a
    // T*. Releasing it destroys the char and never runs a T destructor, so T may stay incomplete.
    // The address is unique while the handle lives, but the handle must not be dereferenced.
    auto owner = std::make_shared<char>();
    return std::shared_ptr<T>(owner, reinterpret_cast<T*>(owner.get()));
}

// What a factory was asked for, kept under the address of the handle it returned.
struct CreatedClient {
    SourceType kind;
    ServerCredentials credentials;
};

class ConfigTest : public test::TempAppDir {
protected:
    // The factories are global, so each test installs its own before the first load. The lambdas
    // capture this fixture and record each client in `created`, where streamInfo() and
    // webDavInfo() look up what Config passed in.
    void SetUp() override {
        TempAppDir::SetUp();
        created.clear();
        clientFactories().createStreamClient = [this](SourceType kind, const ServerCredentials& c) {
            auto client = opaqueHandle<StreamClient>();
            // Assigned with [] and not inserted: once a handle is freed, a later one can get the
            // same address, and the old record must then be replaced.
            created[client.get()] = {kind, c};
            return client;
        };
        clientFactories().createWebDavClient = [this](const ServerCredentials& c) {
            auto client = opaqueHandle<WebDavClient>();
            created[client.get()] = {SourceType::webdav, c};
            return client;
        };
        // The way back from a client to its login. The tests set up a WebDAV connection through
        // the client alone, with no field on cfg, so save() depends on this to write that section.
        // An unknown client makes at() throw.
        clientFactories().webDavCredentials = [this](const WebDavClient& client) {
            return created.at(&client).credentials;
        };
    }
    // The lambdas hold a pointer to this fixture, so they must be gone from the global factories
    // before it is destroyed.
    void TearDown() override { clientFactories() = {}; }

    void writeConfig(const QByteArray& json) { test::writeAll(path("config.json"), json); }
    QByteArray configBytes() { return test::readAll(path("config.json")); }
    void load() { test::awaitTask(cfg.load()); }

    // Separates "no client" from a client with empty credentials: only the first gives nullopt.
    std::optional<CreatedClient> streamInfo() {
        if (!streamClient())
            return std::nullopt;
        return created.at(streamClient().get());
    }
    std::optional<ServerCredentials> webDavInfo() {
        if (!webDavClient())
            return std::nullopt;
        return created.at(webDavClient().get()).credentials;
    }

    // Replaces the WebDAV client as the connection dialog does.
    void connectWebDav(const ServerCredentials& c) { webDavClient() = clientFactories().createWebDavClient(c); }

    // Keyed by an untyped address, so that streaming and WebDAV handles share one map.
    std::map<const void*, CreatedClient> created;
    // Declared before cfg, which is constructed from it; members are initialised in the order they
    // are declared.
    test::MemorySecureStore store;
    Config cfg{store};
};

// One file content and what loading it must produce. A nullopt means that no client of that sort
// may exist afterwards.
struct LoadCase {
    const char* name;
    QByteArray json;
    SourceType active;
    std::optional<CreatedClient> stream;
    std::optional<ServerCredentials> webDav;
};

TEST_F(ConfigTest, LoadInfersTheSourceAndCreatesTheClients) {
    const QByteArray nd = R"("navidrome":{"baseUrl":"http://n","username":"nu"})";
    const QByteArray emby = R"("emby":{"baseUrl":"http://e","username":"eu"})";
    const QByteArray dav = R"("webdav":{"baseUrl":"http://d/music","username":"du"})";
    // Without a usable sourceType, a webdav section wins over emby, and navidrome over emby,
    // although emby stands first in the file. A given type is kept even if its section is missing,
    // and then no streaming client is made. A section counts only if its baseUrl is text. The
    // WebDAV client is created whenever its section exists, also for the local source.
    const LoadCase cases[] = {
        {"no sourceType: navidrome before emby", "{" + emby + "," + nd + "}", SourceType::navidrome,
         CreatedClient{SourceType::navidrome, {"http://n", "nu", "np"}}, std::nullopt},
        {"no sourceType: webdav first", "{" + emby + "," + dav + "}", SourceType::webdav, std::nullopt,
         ServerCredentials{"http://d/music", "du", "dp"}},
        {"local keeps the webdav client", R"({"sourceType":"local",)" + dav + "}", SourceType::local, std::nullopt,
         ServerCredentials{"http://d/music", "du", "dp"}},
        {"active emby without its section", R"({"sourceType":"emby",)" + nd + "}", SourceType::emby, std::nullopt,
         std::nullopt},
        {"active emby, navidrome not created", R"({"sourceType":"emby",)" + nd + "," + emby + "}", SourceType::emby,
         CreatedClient{SourceType::emby, {"http://e", "eu", "ep"}}, std::nullopt},
        {"unknown sourceType is inferred", R"({"sourceType":"ftp","feiniu":{"baseUrl":"http://f","username":null}})",
         SourceType::feiniu, CreatedClient{SourceType::feiniu, {"http://f", "", "fp"}}, std::nullopt},
        {"sections without a text baseUrl are absent",
         R"({"webdav":{"baseUrl":5,"username":"x"},"emby":[1],"navidrome":{"username":"n"}})", SourceType::local,
         std::nullopt, std::nullopt},
        {"no sections", "{}", SourceType::local, std::nullopt, std::nullopt},
    };
    // Passwords for all four kinds are present in each case, so a client that is not created is
    // missing because of the file's content and not for want of a password.
    store.entries = {
        {"navidrome_password", "np"}, {"emby_password", "ep"}, {"feiniu_password", "fp"}, {"webdav_password", "dp"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeConfig(c.json);
        // The same cfg loads each case in turn, so a load also has to drop what the one before it
        // left: the second case expects no streaming client right after the first created one.
        load();
        EXPECT_EQ(sourceType(), c.active);
        EXPECT_EQ(isStreamSource(), isStreamSourceType(c.active));
        EXPECT_EQ(isNotStreamSource(), !isStreamSourceType(c.active));
        const auto stream = streamInfo();
        // Fatal, because the checks below dereference both optionals once `stream` has a value.
        ASSERT_EQ(stream.has_value(), c.stream.has_value());
        if (stream) {
            EXPECT_EQ(stream->kind, c.stream->kind);
            EXPECT_EQ(stream->credentials, c.stream->credentials);
        }
        EXPECT_EQ(webDavInfo(), c.webDav);
        EXPECT_EQ(configBytes(), c.json) << "load alone never rewrites a file without passwords";
    }
    // Inactive streaming kinds still get their fields for the screens that activate them.
    writeConfig(R"({"sourceType":"emby","feiniu":{"baseUrl":"http://f","username":null}})");
    load();
    EXPECT_EQ(cfg.feiniuPassword, QString("fp"));
    EXPECT_EQ(cfg.feiniuBaseUrl, QString("http://f"));
    // A null user name stays nullopt in the field, while the credentials given to a client carry
    // an empty string, as in the "ftp" case above.
    EXPECT_EQ(cfg.feiniuUsername, std::nullopt);
    EXPECT_EQ(cfg.navidromeBaseUrl, std::nullopt);
}

TEST_F(ConfigTest, MissingOrCorruptFileGivesTheLocalSource) {
    writeConfig(R"({"sourceType":"navidrome","navidrome":{"baseUrl":"http://n","username":"u"}})");
    load();
    // Makes sure there is a client to lose; otherwise the checks after the next load would prove
    // nothing.
    ASSERT_TRUE(streamClient());

    QFile::remove(path("config.json"));
    load();
    EXPECT_EQ(sourceType(), SourceType::local);
    EXPECT_FALSE(streamClient());
    EXPECT_FALSE(QFileInfo::exists(path("config.json"))) << "nothing is written until the first save";

    // One text breaks off in the middle, the other is valid JSON but not an object. Both count as
    // corrupt, and the bytes are kept beside the config file, the second copy replacing the first.
    for (const QByteArray& bad : {QByteArray("{\"sourceType\": "), QByteArray("[1,2]")}) {
        writeConfig(bad);
        // The log keeps growing, so only the part added by this load is searched.
        const qsizetype logBefore = logger().logText().size();
        load();
        EXPECT_EQ(sourceType(), SourceType::local);
        EXPECT_FALSE(streamClient());
        EXPECT_FALSE(webDavClient());
        EXPECT_EQ(test::readAll(path("config.json.corrupt")), bad);
        EXPECT_TRUE(logger().logText().mid(logBefore).contains("Corrupted config file " + path("config.json")));
    }
}

TEST_F(ConfigTest, AFileThatCouldNotBeReadIsNotOverwrittenBySave) {
    // A directory in the file's place fails the read as an I/O error does, even for root.
    QDir().mkpath(path("config.json"));
    // The failed read leaves the defaults in memory and has to be remembered by cfg, because the
    // save further down is refused on account of it.
    load();
    EXPECT_EQ(sourceType(), SourceType::local);
    // The file is readable again later in the run; the values in memory are the defaults.
    QDir(path("config.json")).removeRecursively();
    const QByteArray kept = R"({"sourceType":"local","emby":{"baseUrl":"http://e","username":"eu"}})";
    writeConfig(kept);
    // Gives save() something new to write, so that leaving the file alone is a refusal and not
    // just a lack of changes.
    cfg.navidromeBaseUrl = "http://n";
    cfg.navidromePassword = "np";

    const qsizetype logBefore = logger().logText().size();
    test::awaitTask(cfg.save());
    // Writing the defaults here would have lost the emby section, which cfg never got to see.
    EXPECT_EQ(configBytes(), kept);
    // The store is left alone along with the file, so the two cannot drift apart.
    EXPECT_TRUE(store.writtenKeys.isEmpty());
    EXPECT_EQ(cfg.navidromeBaseUrl, QString("http://n")) << "the change holds for this run";
    const QString logged = logger().logText().mid(logBefore);
    EXPECT_EQ(logged.count('\n'), 1) << logged.toStdString();
    EXPECT_TRUE(logged.contains("Not saving " + path("config.json"))) << logged.toStdString();

    // Once a load has read the file, save writes it again.
    load();
    // The load replaced the unsaved navidrome values with what the file holds, so the bytes come
    // out the same. That save really ran is shown by the key it wrote to the store.
    test::awaitTask(cfg.save());
    EXPECT_EQ(configBytes(), kept);
    EXPECT_EQ(store.writtenKeys, QStringList{"emby_password"});
}

TEST_F(ConfigTest, SaveWritesSectionsInOrderWithoutPasswords) {
    // With nothing configured the file has only the source; no empty sections are written.
    test::awaitTask(cfg.save());
    EXPECT_EQ(configBytes(), R"({"sourceType":"local"})");

    // The WebDAV connection is given by its client only; the streaming ones are given by the
    // fields of cfg.
    connectWebDav({"http://d:8080/dav", "du", "dpass"});
    cfg.feiniuBaseUrl = "http://f";
    cfg.feiniuUsername = "fu";
    cfg.feiniuPassword = "fpass";
    cfg.embyBaseUrl = "https://e";
    cfg.embyPassword = "epass";        // no user name: written as null
    cfg.navidromeUsername = "orphan";  // no base URL: no section
    setSourceType(SourceType::emby);
    test::awaitTask(cfg.save());
    // The order is fixed by save() and not by the assignments above: feiniu was set before emby
    // but is written after it. The navidrome user name alone makes no section.
    EXPECT_EQ(configBytes(),
              R"({"sourceType":"emby","webdav":{"baseUrl":"http://d:8080/dav","username":"du"},)"
              R"("emby":{"baseUrl":"https://e","username":null},"feiniu":{"baseUrl":"http://f","username":"fu"}})");
    // Compares the whole map, so it also shows that no entry was made for navidrome, which has no
    // base URL.
    EXPECT_EQ(store.entries,
              (QMap<QString, QString>{
                  {"webdav_password", "dpass"}, {"emby_password", "epass"}, {"feiniu_password", "fpass"}}));
    EXPECT_EQ(store.writtenKeys, (QStringList{"webdav_password", "emby_password", "feiniu_password"}));

    // Round trip: what was saved loads back into the same connection.
    load();
    EXPECT_EQ(sourceType(), SourceType::emby);
    // The null user name comes back as an empty string, so a missing name and an empty one make
    // the same credentials.
    EXPECT_EQ(streamInfo()->credentials, (ServerCredentials{"https://e", "", "epass"}));
    EXPECT_EQ(webDavInfo(), (ServerCredentials{"http://d:8080/dav", "du", "dpass"}));
}

TEST_F(ConfigTest, AnAddressTypedWithItsLoginIsSavedWithoutIt) {
    // The connection dialog made the client from what was typed.
    connectWebDav({"http://du:p%40ss:w@d:8080/share/My%20Music?x#y", "", ""});
    // The address has its own login. The user name in the field stays "nu", but the password from
    // the address replaces "old", as the checks below show.
    cfg.navidromeBaseUrl = "https://other:secret@n/sub";
    cfg.navidromeUsername = "nu";  // a user name given stays
    cfg.navidromePassword = "old";
    setSourceType(SourceType::navidrome);
    // The client starts out with the login still in its address, so that save() has something to
    // replace in the running client as well as in the file.
    streamClient() = clientFactories().createStreamClient(SourceType::navidrome, {*cfg.navidromeBaseUrl, "nu", "old"});
    test::awaitTask(cfg.save());

    // Only the login is cut out. The escaped space, the query and the fragment stay exactly as
    // typed.
    EXPECT_EQ(configBytes(),
              R"({"sourceType":"navidrome","webdav":{"baseUrl":"http://d:8080/share/My%20Music?x#y","username":"du"},)"
              R"("navidrome":{"baseUrl":"https://n/sub","username":"nu"}})");
    // The first colon ends the user name and the rest is decoded: "du:p%40ss:w" gives user "du"
    // and password "p@ss:w", with the second colon kept.
    EXPECT_EQ(store.entries.value("webdav_password"), "p@ss:w");
    EXPECT_EQ(store.entries.value("navidrome_password"), "secret");
    // The clients of this run now use the login apart from the address.
    EXPECT_EQ(webDavInfo(), (ServerCredentials{"http://d:8080/share/My%20Music?x#y", "du", "p@ss:w"}));
    EXPECT_EQ(streamInfo()->credentials, (ServerCredentials{"https://n/sub", "nu", "secret"}));

    // A file an earlier version wrote with a login in an address is rewritten without it.
    store.entries.clear();
    writeConfig(R"({"sourceType":"webdav","webdav":{"baseUrl":"http://u:pw@d/dav","username":""}})");
    // The user name in the file is empty, so it is filled from the address, unlike "nu" above.
    // This load also writes the file, with no save() call, because a login stood in it.
    load();
    EXPECT_EQ(webDavInfo(), (ServerCredentials{"http://d/dav", "u", "pw"}));
    EXPECT_EQ(configBytes(), R"({"sourceType":"webdav","webdav":{"baseUrl":"http://d/dav","username":"u"}})");
    EXPECT_EQ(store.entries.value("webdav_password"), "pw");

    // An "@" in the path is no login.
    QString url = "http://d/a@b", user, password;
    // The "@" comes after the first slash of the path, so it belongs to no login. The function
    // returns false and leaves the address as it is.
    EXPECT_FALSE(moveLoginOutOfAddress(url, user, password));
    EXPECT_EQ(url, "http://d/a@b");
}

TEST_F(ConfigTest, PlainTextPasswordsMoveToTheStore) {
    // Two kinds of leftover: an empty password for webdav and a real one for navidrome. Both
    // fields have to disappear from the file.
    const QByteArray old = R"({"sourceType":"navidrome","webdav":{"baseUrl":"http://d","username":"du","password":""},)"
                           R"("navidrome":{"baseUrl":"http://n","username":"nu","password":"file-secret"}})";
    const QByteArray clean = R"({"sourceType":"navidrome","webdav":{"baseUrl":"http://d","username":"du"},)"
                             R"("navidrome":{"baseUrl":"http://n","username":"nu"}})";

    // The store wins over the file, and the file loses its password at once.
    store.entries = {{"navidrome_password", "store-secret"}};
    writeConfig(old);
    load();
    EXPECT_EQ(streamInfo()->credentials.password, "store-secret");
    EXPECT_EQ(webDavInfo()->password, "");
    // The load itself rewrites the file. No save() is called in this test.
    EXPECT_EQ(configBytes(), clean);
    EXPECT_EQ(store.entries.value("navidrome_password"), "store-secret");
    // value() gives a null string for a missing key, and that equals "", so this holds for a
    // missing entry as well as for an empty one.
    EXPECT_EQ(store.entries.value("webdav_password"), "");

    // Without a stored entry the file's password is moved into the store.
    store.entries.clear();
    // The old file is written again because the first load has already removed its passwords.
    writeConfig(old);
    load();
    EXPECT_EQ(streamInfo()->credentials.password, "file-secret");
    EXPECT_EQ(store.entries.value("navidrome_password"), "file-secret");
    EXPECT_EQ(configBytes(), clean);
    // Searches the whole log, so it covers both loads.
    EXPECT_FALSE(logger().logText().contains("file-secret"));
}

TEST_F(ConfigTest, FailingStoreKeepsThePlainTextPasswordInTheFile) {
    const QByteArray old =
        R"({"sourceType":"emby","emby":{"baseUrl":"http://e","username":"eu","password":"keep-me"}})";
    writeConfig(old);
    // A text in these fields makes the store fail with that text as its error; clearing the field
    // makes it work again.
    store.failReads = "keyring locked";
    store.failWrites = "keyring locked";
    const qsizetype logBefore = logger().logText().size();
    load();
    // With the store unreadable the password in the file is the only one left, so the client is
    // made with it.
    EXPECT_EQ(streamInfo()->credentials.password, "keep-me");
    EXPECT_EQ(configBytes(), old) << "the password stays until the store accepts it";
    const QString logged = logger().logText().mid(logBefore);
    EXPECT_TRUE(logged.contains(R"(Failed to read "emby_password" from secure storage: keyring locked)"));
    // Exactly one failed write is logged for one load, so it is neither repeated nor silent.
    EXPECT_EQ(logged.count(R"(Failed to write "emby_password" to secure storage: keyring locked)"), 1);
    EXPECT_FALSE(logged.contains("keep-me"));

    // A later save that the store accepts finishes the move.
    store.failWrites.clear();
    test::awaitTask(cfg.save());
    EXPECT_EQ(configBytes(), R"({"sourceType":"emby","emby":{"baseUrl":"http://e","username":"eu"}})");
    EXPECT_EQ(store.entries.value("emby_password"), "keep-me");

    // A new password the store refuses is never written to the file.
    store.failWrites = "keyring locked";
    cfg.embyPassword = "new-one";
    test::awaitTask(cfg.save());
    EXPECT_EQ(configBytes(), R"({"sourceType":"emby","emby":{"baseUrl":"http://e","username":"eu"}})");
    EXPECT_EQ(cfg.embyPassword, QString("new-one"));
    EXPECT_FALSE(logger().logText().contains("new-one"));
}

TEST_F(ConfigTest, PasswordTheStoreCouldNotReadIsNotOverwritten) {
    writeConfig(R"({"sourceType":"navidrome","webdav":{"baseUrl":"http://d","username":"du"},)"
                R"("navidrome":{"baseUrl":"http://n","username":"nu"}})");
    store.entries = {{"webdav_password", "dav-secret"}, {"navidrome_password", "nd-secret"}};
    // The file is fine and both passwords are stored, but this load cannot get at them.
    store.failReads = "keyring timed out";
    load();
    // The client is still created, with an empty password, so an empty password in memory can mean
    // "not read".
    EXPECT_EQ(streamInfo()->credentials.password, "");
    EXPECT_EQ(webDavInfo()->password, "");

    // A later save (a source switch, say) keeps the stored passwords...
    store.failReads.clear();
    setSourceType(SourceType::webdav);
    test::awaitTask(cfg.save());
    // Although both passwords are empty in memory, neither key is written. Saving them as they are
    // would replace "dav-secret" and "nd-secret" with nothing.
    EXPECT_TRUE(store.writtenKeys.isEmpty());
    EXPECT_EQ(store.entries.value("navidrome_password"), "nd-secret");

    // ...until the user gives a new one.
    cfg.navidromePassword = "typed-again";
    // The protection is kept for each password separately: the one typed again is written, while
    // the webdav one, still unread, keeps its stored value.
    test::awaitTask(cfg.save());
    EXPECT_EQ(store.writtenKeys, QStringList{"navidrome_password"});
    EXPECT_EQ(store.entries.value("navidrome_password"), "typed-again");
    EXPECT_EQ(store.entries.value("webdav_password"), "dav-secret");
}

TEST_F(ConfigTest, RemovingAConnectionRemovesItsStoredPassword) {
    writeConfig(R"({"sourceType":"webdav","webdav":{"baseUrl":"http://d","username":"du"},)"
                R"("feiniu":{"baseUrl":"http://f","username":"fu"}})");
    // The emby entry has no section in the file, so for this configuration it belongs to no
    // connection. It has to survive each save in this test.
    store.entries = {{"webdav_password", "dp"}, {"feiniu_password", "fp"}, {"emby_password", "stray"}};
    load();

    // A streaming connection is removed by resetting its fields; the WebDAV one below by resetting
    // its client.
    cfg.feiniuBaseUrl.reset();
    cfg.feiniuUsername.reset();
    cfg.feiniuPassword.reset();
    test::awaitTask(cfg.save());
    EXPECT_EQ(store.removedKeys, QStringList{"feiniu_password"}) << "only a connection that existed is removed";
    EXPECT_EQ(configBytes(), R"({"sourceType":"webdav","webdav":{"baseUrl":"http://d","username":"du"}})");

    // A refused removal is retried by the next save.
    webDavClient().reset();
    setSourceType(SourceType::local);
    store.failRemoves = "no keyring";
    test::awaitTask(cfg.save());
    // The store refused, so the entry is still there although the connection is gone from memory.
    EXPECT_TRUE(store.entries.contains("webdav_password"));
    store.failRemoves.clear();
    // Nothing was changed between the two saves, so the key is removed only because the failed
    // removal was remembered.
    test::awaitTask(cfg.save());
    EXPECT_FALSE(store.entries.contains("webdav_password"));
    EXPECT_EQ(store.entries.value("emby_password"), "stray");
    EXPECT_EQ(configBytes(), R"({"sourceType":"local"})");
}

// The real keyring of the test session (Secret Service over the session bus). The store's
// own bounded wait makes a missing keyring fail here with its reason instead of hanging.
TEST(KeychainSecureStoreTest, RoundTripThroughTheSessionKeyring) {
    // A service name of its own keeps these entries apart from those under other names. A wait
    // still open after 20 seconds ends as an error.
    KeychainSecureStore keyring(QStringLiteral("vestrel-tests"), std::chrono::seconds(20));
    // A fresh key for each run, so an entry left by an aborted run, or a second run at the same
    // time, cannot affect the result.
    const QString key = QStringLiteral("round_trip_") + QUuid::createUuid().toString(QUuid::WithoutBraces);

    // The value has a letter outside ASCII and a space, so a wrong text encoding on the way in or
    // out would show.
    const SecureStoreResult written = test::awaitTask(keyring.write(key, QStringLiteral("pä55 word")));
    ASSERT_TRUE(written.ok()) << "the keyring refused a write (is a Secret Service running?): "
                              << written.error.toStdString();
    const SecureStoreResult read = test::awaitTask(keyring.read(key));
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.value, QStringLiteral("pä55 word"));

    ASSERT_TRUE(test::awaitTask(keyring.remove(key)).ok());
    const SecureStoreResult gone = test::awaitTask(keyring.read(key));
    // A missing entry is a successful read without a value, not an error. Config needs this
    // difference: it moves a password from the file for a missing entry, but after a failed read
    // it leaves the stored one alone.
    EXPECT_TRUE(gone.ok()) << gone.error.toStdString();
    EXPECT_EQ(gone.value, std::nullopt);
    EXPECT_TRUE(test::awaitTask(keyring.remove(key)).ok()) << "removing a missing entry succeeds";
}

}  // namespace
