// The server connection form: Save keeps a typed connection only when its server answers
// (fake Navidrome, Emby and Feiniu servers, a real WebDAV server), installs a streaming
// client only for the active kind and synchronises only then; Delete forgets a connection
// and either synchronises the active source or removes an inactive kind's data.

#include "await_task.h"
#include "center_message_recorder.h"
#include "fake_emby_server.h"
#include "fake_feiniu_server.h"
#include "fake_media_player.h"
#include "fake_stream_client.h"
#include "fake_subsonic_server.h"
#include "rclone_webdav_server.h"
#include "temp_app_dir.h"
#include "test_services.h"

#include "collections/library_loader.h"
#include "core/app_globals.h"
#include "core/logger.h"
#include "core/path_utils.h"
#include "library/library.h"
#include "playback/playback_engine.h"
#include "service_wiring.h"
#include "settings/client_factories.h"
#include "settings/config.h"
#include "sources/web_dav_client.h"
#include "views/sources/connect_client_controller.h"

#include <gtest/gtest.h>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

using namespace vestrel;

namespace {

// Distinct enough that a search of the log for it can match nothing else; serverOf swaps it in for
// the right password, and the Save test looks for it in the log at the end.
const QString kWrongPassword = QStringLiteral("typed-Secret-42");

QCoro::Task<bool> answer(bool yes) { co_return yes; }

// The servers are static and started once for the suite, while the engine, the recorder and the
// clients belong to one test. The form acts on process-wide state (configuration, source type,
// library, stream and WebDAV clients), so each table row calls arrange to rebuild that state,
// creates a new form, runs one Save or Delete to its end and compares the state with the row's
// expectations.
class ConnectClientForm : public test::TempAppDir {
protected:
    static void SetUpTestSuite() {
        connectServices();
        navidrome = new test::FakeSubsonicServer();
        // Two songs, so a synchronised library can be told from the empty one that arrange
        // installs: its song list has size 2.
        navidrome->songs = {test::FakeSubsonicServer::song("n1", "One"), test::FakeSubsonicServer::song("n2", "Two")};
        emby = new test::FakeEmbyServer();
        feiniu = new test::FakeFeiniuServer();
        ASSERT_TRUE(navidrome->start() && emby->start() && feiniu->start());
        webDavRoot = new QTemporaryDir();
        webDav = new test::RcloneWebDavServer(webDavRoot->path());
        QString error;
        ASSERT_TRUE(webDav->start(&error)) << error.toStdString();
    }
    static void TearDownTestSuite() {
        // The server goes before the temporary directory it serves, in the reverse order of their
        // creation.
        delete webDav;
        delete webDavRoot;
        delete navidrome;
        delete emby;
        delete feiniu;
    }

    void SetUp() override {
        TempAppDir::SetUp();
        test::awaitTask(config().load());  // no file: the local source without connections
        isLibraryBusy() = false;
        test::services().dialogStandIns() = {};
        test::services().dialogStandIns().confirm = [this](QString) { return answer(confirmAnswer); };
        // Delete clears the queue of the engine registered here, which is what queueCleared looks
        // at.
        test::services().setEngine(engine);
    }
    void TearDown() override {
        test::services().dialogStandIns() = {};
        // The clients are process-wide and would otherwise carry over into the next test.
        streamClient() = nullptr;
        webDavClient() = nullptr;
        setSourceType(SourceType::local);
    }

    // The right connection of a server kind, or the same with a wrong password.
    static ServerCredentials serverOf(SourceType kind, bool rightPassword) {
        ServerCredentials c;
        switch (kind) {
            case SourceType::navidrome:
                c = {navidrome->url(), navidrome->user, navidrome->password};
                break;
            case SourceType::emby:
                c = {emby->url(), emby->user, emby->password};
                break;
            case SourceType::feiniu:
                c = {feiniu->url(), feiniu->user, feiniu->password};
                break;
            // WebDAV is the kind meant here; any kind without a case above gets its connection
            // too.
            default:
                c = {webDav->url(), webDav->user(), webDav->password()};
                break;
        }
        // Address and user stay right, so the server is reached and the refusal comes from the
        // password alone.
        if (!rightPassword)
            c.password = kWrongPassword;
        return c;
    }

    // An active source with a connection that works no more, for every kind a connection
    // in the configuration, and a data directory per kind.
    void arrange(SourceType active) {
        setSourceType(active);
        setLibrary(std::make_shared<Library>());
        for (SourceType kind : {SourceType::navidrome, SourceType::emby, SourceType::feiniu}) {
            // The fields are pointers into the configuration, so writing through them changes it
            // in memory without creating config.json; the Save test relies on that when it checks
            // whether the file exists.
            const Config::ConnectionFields fields = config().fieldsOf(kind);
            *fields.baseUrl = "http://127.0.0.1:9/" + sourceTypeName(kind);
            *fields.username = QStringLiteral("old");
            *fields.password = QStringLiteral("old");
        }
        // Null for the local and WebDAV sources. Keeping the old client in the fixture lets a test
        // compare pointers to see a replacement, and since the object stays alive, a new client
        // can't be given the same address.
        oldStream = isStreamSourceType(active) ? std::make_shared<test::FakeStreamClient>(active) : nullptr;
        streamClient() = oldStream;
        // Set whatever the active kind is, because the WebDAV connection is read from this client
        // and not from the configuration fields above.
        oldWebDav = std::make_shared<WebDavClient>("http://127.0.0.1:9/old", "old", "old");
        webDavClient() = oldWebDav;
        // A marker file per kind: whether it still exists after Delete tells if that kind's
        // directory was removed. It is written again for each row, as an earlier row may have
        // removed it.
        for (SourceType kind : kAllSourceTypes)
            test::writeAll(getDirPathFrom(kind) + "/kept.txt", "x");
    }

    // Reads the file and not the configuration in memory, so it shows what was really written. A
    // missing key reads as an empty string.
    static QJsonObject savedConfig() {
        return QJsonDocument::fromJson(test::readAll(appSupportDir() + "/config.json")).object();
    }
    // The value carries on from row to row, so tests compare the difference around one action: 2
    // for a synchronisation, 0 for none.
    static int counter() { return LibraryLoader::stateNotifier().value(); }

    static inline test::FakeSubsonicServer* navidrome = nullptr;
    static inline test::FakeEmbyServer* emby = nullptr;
    static inline test::FakeFeiniuServer* feiniu = nullptr;
    static inline QTemporaryDir* webDavRoot = nullptr;
    static inline test::RcloneWebDavServer* webDav = nullptr;

    test::CenterMessageRecorder recorder;
    // The screens' engine, over a fake player, with a song queued: a cleared queue is empty.
    void queueASong() {
        // A row that doesn't synchronise leaves its song queued, so one is added only to an empty
        // queue and the size is 1 before each Delete.
        if (engine.playQueue().isEmpty()) {
            SongTags tags;
            tags.title = QStringLiteral("Queued");
            engine.appendSongs({std::make_shared<Song>(tags, path("music/queued.mp3"))});
        }
        ASSERT_EQ(engine.playQueue().size(), 1);
    }
    bool queueCleared() const { return engine.playQueue().isEmpty(); }

    PlaybackEngine engine{std::make_unique<test::FakeMediaPlayer>()};
    bool confirmAnswer = true;
    std::shared_ptr<StreamClient> oldStream;
    std::shared_ptr<WebDavClient> oldWebDav;
};

TEST_F(ConnectClientForm, SaveKeepsOnlyAConnectionWhoseServerAnswers) {
    const QString feiniuFailed = ConnectClientController::connectionFailedMessage(SourceType::feiniu);
    struct Case {
        const char* name;
        SourceType active;
        SourceType kind;
        bool rightPassword;
        // On the first launch a successful save still stores the connection and installs the
        // client, but neither asks to close nor synchronises.
        bool firstLaunch;
        QString message;
        bool installed;  // the new client replaced the old one
        // In the rows below true only for an active Navidrome or Feiniu outside the first launch;
        // saving the active WebDAV connection installs its client without synchronising.
        bool synced;
    };
    const Case cases[] = {
        {"WebDAV while it is active", SourceType::webdav, SourceType::webdav, true, false, "Saved successfully", true,
         false},
        {"WebDAV refused", SourceType::webdav, SourceType::webdav, false, false, "Can not connect to WebDAV", false,
         false},
        {"Emby while Navidrome is active", SourceType::navidrome, SourceType::emby, true, false, "Saved successfully",
         false, false},
        {"the active Navidrome", SourceType::navidrome, SourceType::navidrome, true, false, "Saved successfully", true,
         true},
        {"the active Navidrome on the first screen", SourceType::navidrome, SourceType::navidrome, true, true,
         "Saved successfully", true, false},
        {"Navidrome refused", SourceType::navidrome, SourceType::navidrome, false, false,
         "Can not connect to Navidrome", false, false},
        {"Emby refused", SourceType::emby, SourceType::emby, false, false, "Can not connect to Emby", false, false},
        {"Feiniu refused", SourceType::feiniu, SourceType::feiniu, false, false, feiniuFailed, false, false},
        {"the active Feiniu", SourceType::feiniu, SourceType::feiniu, true, false, "Saved successfully", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A file left by an earlier successful row would make a refused save look stored.
        QFile::remove(appSupportDir() + "/config.json");
        arrange(c.active);
        ConnectClientController form(test::services());
        // The kind comes before the typed values, because setting it fills the fields from that
        // kind's current connection and would overwrite them.
        form.setSource(c.kind);
        form.setFirstLaunch(c.firstLaunch);
        const ServerCredentials typed = serverOf(c.kind, c.rightPassword);
        form.setUrl(typed.baseUrl);
        form.setUsername(typed.username);
        form.setPassword(typed.password);
        QSignalSpy closed(&form, &ConnectClientController::closeRequested);
        recorder.messages.clear();
        const int before = counter();

        test::awaitTask(form.onSave());

        EXPECT_TRUE(recorder.messages.contains(c.message)) << recorder.messages.join(" | ").toStdString();
        // The expected message decides what else must hold: a refused row expects no file, no
        // close request and the old values.
        const bool saved = c.message == "Saved successfully";
        EXPECT_EQ(closed.count(), saved && !c.firstLaunch ? 1 : 0);
        EXPECT_EQ(QFileInfo::exists(appSupportDir() + "/config.json"), saved);
        // The active Navidrome gives 2; the same save on the first screen, or a refused one, gives
        // 0.
        EXPECT_EQ(counter() - before, c.synced ? 2 : 0);
        // The WebDAV connection shows in its own client and in the file's "webdav" object, so the
        // checks on stream client and configuration fields below don't apply.
        if (c.kind == SourceType::webdav) {
            EXPECT_EQ(webDavClient() != oldWebDav, c.installed);
            if (saved) {
                EXPECT_EQ(savedConfig()["webdav"].toObject()["baseUrl"].toString(), typed.baseUrl);
            }
            continue;
        }
        // Saving Emby while Navidrome is active stores the connection but leaves the Navidrome
        // client in place.
        EXPECT_EQ(streamClient() != oldStream, c.installed);
        if (c.installed) {
            EXPECT_EQ(streamClient()->sourceType(), c.kind);
        }
        const Config::ConnectionFields fields = config().fieldsOf(c.kind);
        // After a refusal the configuration in memory still holds the values arrange wrote.
        EXPECT_EQ(fields.baseUrl->value_or(""), saved ? typed.baseUrl : "http://127.0.0.1:9/" + sourceTypeName(c.kind));
        EXPECT_EQ(fields.password->value_or(""), saved ? typed.password : "old");
        if (saved) {
            EXPECT_EQ(savedConfig()[sourceTypeName(c.kind)].toObject()["username"].toString(), typed.username);
        }
        if (c.synced && c.kind == SourceType::navidrome) {
            EXPECT_EQ(library().songList.size(), 2);
        }
    }
    // No typed password reached the log.
    const QString log = logger().logText();
    for (const QString& password :
         {kWrongPassword, navidrome->password, emby->password, feiniu->password, webDav->password()})
        EXPECT_FALSE(log.contains(password)) << password.toStdString();
}

TEST_F(ConnectClientForm, FieldsStartFromTheCurrentConnectionAndAreEmptiedWhenTheDialogCloses) {
    // With the local source active, the stream kinds' fields come from the configuration and the
    // WebDAV ones from the client arrange installed.
    arrange(SourceType::local);
    ConnectClientController form(test::services());
    form.setSource(SourceType::emby);
    EXPECT_EQ(form.url(), "http://127.0.0.1:9/emby");
    EXPECT_EQ(form.password(), "old");
    EXPECT_EQ(form.urlLabel(), "Url");
    form.setSource(SourceType::webdav);
    EXPECT_EQ(form.url(), "http://127.0.0.1:9/old");
    form.setSource(SourceType::feiniu);
    EXPECT_EQ(form.urlLabel(), "Url/FN ID");

    // The Feiniu server accepts this connection, so the save closes the dialog; the form object
    // lives on, and its fields, password included, must be empty.
    const ServerCredentials typed = serverOf(SourceType::feiniu, true);
    form.setUrl(typed.baseUrl);
    form.setUsername(typed.username);
    form.setPassword(typed.password);
    test::awaitTask(form.onSave());
    EXPECT_EQ(form.url(), "");
    EXPECT_EQ(form.username(), "");
    EXPECT_EQ(form.password(), "");
}

// A form QML makes fills its fields from the services of its QML engine, whose WebDAV
// client is not the process's here, also when QML sets the kind as it builds the form.
TEST_F(ConnectClientForm, AFormQmlMakesFillsItsFieldsFromItsEnginesServices) {
    arrange(SourceType::local);
    std::shared_ptr<WebDavClient> ownClient =
        std::make_shared<WebDavClient>("http://127.0.0.1:9/own", "own-user", "own-password");
    Services::Parts parts = processServiceParts();
    // The lambda returns a reference to the local ownClient, so ownClient is declared before the
    // services and outlives them. The other parts stay those of the process, which is why the Emby
    // and Navidrome rows expect the values arrange wrote.
    parts.webDavClient = [&ownClient]() -> std::shared_ptr<WebDavClient>& { return ownClient; };
    Services own(parts);
    QQmlEngine engine;
    own.attachTo(engine);
    struct Case {
        const char* properties;
        const char* url;
        const char* username;
    };
    // The first row sets no kind and expects the WebDAV connection, the form's default.
    const Case cases[] = {
        {"", "http://127.0.0.1:9/own", "own-user"},
        {R"(source: "webdav")", "http://127.0.0.1:9/own", "own-user"},
        {R"(source: "emby")", "http://127.0.0.1:9/emby", "old"},
        {R"(source: "navidrome"; firstLaunch: true)", "http://127.0.0.1:9/navidrome", "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.properties);
        QQmlComponent component(&engine);
        component.setData("import Vestrel\nConnectClientController { " + QByteArray(c.properties) + " }", QUrl());
        // create() hands ownership to the caller.
        std::unique_ptr<QObject> object(component.create());
        ASSERT_TRUE(object) << component.errorString().toStdString();
        EXPECT_EQ(object->property("url").toString(), QString::fromLatin1(c.url));
        EXPECT_EQ(object->property("username").toString(), QString::fromLatin1(c.username));
    }
}

TEST_F(ConnectClientForm, DeleteForgetsTheConnectionAndSyncsOnlyTheActiveSource) {
    struct Case {
        const char* name;
        SourceType active;
        SourceType kind;
        bool confirm;
        bool dataRemoved;  // the kind's directory is gone
        bool synced;       // queue cleared and library synchronised
    };
    // Deleting the active kind synchronises and keeps its directory, deleting an inactive one
    // removes the directory without synchronising, and declining changes nothing.
    const Case cases[] = {
        {"Navidrome while Emby is active", SourceType::emby, SourceType::navidrome, true, true, false},
        {"the active Emby", SourceType::emby, SourceType::emby, true, false, true},
        {"WebDAV while the local source is active", SourceType::local, SourceType::webdav, true, true, false},
        {"the active WebDAV", SourceType::webdav, SourceType::webdav, true, false, true},
        {"declined", SourceType::emby, SourceType::navidrome, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        arrange(c.active);
        // Only the local and WebDAV sources get folders here. This runs before the counter is
        // read, so that its own changes don't count as a synchronisation.
        if (!isStreamSourceType(c.active)) {
            const QStringList folders{c.active == SourceType::local ? dir.filePath("music")
                                                                    : QStringLiteral("/music/")};
            test::awaitTask(library().updateFolders(folders));
        }
        ConnectClientController form(test::services());
        form.setSource(c.kind);
        QSignalSpy closed(&form, &ConnectClientController::closeRequested);
        confirmAnswer = c.confirm;
        queueASong();
        const int before = counter();

        test::awaitTask(form.onDelete());

        EXPECT_EQ(closed.count(), c.confirm ? 1 : 0);
        EXPECT_EQ(QFileInfo::exists(getDirPathFrom(c.kind) + "/kept.txt"), !c.dataRemoved);
        EXPECT_EQ(queueCleared(), c.synced);
        EXPECT_EQ(counter() - before, c.synced ? 2 : 0);
        const bool forgotten = c.confirm;
        if (c.kind == SourceType::webdav) {
            // The client itself stands for the connection: null once forgotten.
            EXPECT_EQ(webDavClient() == nullptr, forgotten);
            // Only the active WebDAV source loses its folders.
            EXPECT_EQ(library().folderList.isEmpty(), c.active == SourceType::webdav);
        } else {
            EXPECT_EQ(config().fieldsOf(c.kind).baseUrl->has_value(), !forgotten);
            // Deleting Navidrome while Emby is active leaves the Emby client installed; deleting
            // the active Emby leaves none.
            EXPECT_EQ(streamClient() == nullptr, forgotten && c.kind == c.active);
            EXPECT_EQ(library().folderList.size(), c.active == SourceType::local ? 1 : 0);
        }
        // The file isn't removed between rows in this test, so after a declined Delete it may
        // still show an earlier row's result.
        if (forgotten) {
            EXPECT_FALSE(savedConfig().contains(sourceTypeName(c.kind)));
            // The source type stays the active one even when its own connection has just been
            // deleted.
            EXPECT_EQ(savedConfig()["sourceType"].toString(), sourceTypeName(c.active));
        }
        // The other kinds keep their data.
        EXPECT_TRUE(QFileInfo::exists(getDirPathFrom(SourceType::local) + "/kept.txt"));
        EXPECT_TRUE(QFileInfo::exists(getDirPathFrom(SourceType::feiniu) + "/kept.txt"));
    }
}

}  // namespace
