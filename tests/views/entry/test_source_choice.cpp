// The first screen's source choice: a card makes its source active with the client of its
// saved connection and a new library; "Get Start" asks when a server is not connected,
// then leaves the first launch, writes "version.json" and runs the first synchronisation.

#include "await_task.h"
#include "fake_emby_server.h"
#include "fake_stream_client.h"
#include "qt_printers.h"
#include "temp_app_dir.h"
#include "test_services.h"

#include "collections/library_loader.h"
#include "core/app_globals.h"
#include "core/path_utils.h"
#include "library/library.h"
#include "service_wiring.h"
#include "settings/client_factories.h"
#include "settings/config.h"
#include "sources/stream_client.h"
#include "views/entry/source_choice_controller.h"

#include <gtest/gtest.h>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QTest>

using namespace vestrel;

namespace {

class SourceChoice : public test::TempAppDir {
protected:
    static void SetUpTestSuite() {
        connectServices();
        emby = new test::FakeEmbyServer();
        emby->songs = {test::FakeEmbyServer::song("e1", "One"), test::FakeEmbyServer::song("e2", "Two")};
        ASSERT_TRUE(emby->start());
    }
    static void TearDownTestSuite() { delete emby; }

    void SetUp() override {
        TempAppDir::SetUp();
        test::awaitTask(config().load());  // a first start: no configuration
        setSourceType(SourceType::local);
        setLibrary(std::make_shared<Library>());
        isFirstLaunch() = true;
        isLibraryBusy() = false;
        test::services().dialogStandIns() = {};
        test::services().dialogStandIns().confirm = [this](QString title) -> QCoro::Task<bool> {
            asked.append(title);
            // Read when the question is asked, so a test can change the answer between two calls.
            co_return confirmAnswer;
        };
        // Emby has a saved connection; Navidrome and Feiniu have none.
        const Config::ConnectionFields fields = config().fieldsOf(SourceType::emby);
        *fields.baseUrl = emby->url();
        *fields.username = emby->user;
        *fields.password = emby->password;
    }
    void TearDown() override {
        test::services().dialogStandIns() = {};
        // A client made by one test would otherwise still be set when the next one starts.
        streamClient() = nullptr;
        setSourceType(SourceType::local);
    }

    static inline test::FakeEmbyServer* emby = nullptr;
    QStringList asked;
    bool confirmAnswer = false;
};

TEST_F(SourceChoice, ACardMakesItsSourceActiveWithTheClientOfItsSavedConnection) {
    struct Case {
        SourceType source;
        bool stream;
        bool client;
    };
    // Only Emby has a saved connection, so Navidrome and Feiniu count as stream sources yet end
    // with a null client.
    const Case cases[] = {
        {SourceType::webdav, false, false}, {SourceType::navidrome, true, false}, {SourceType::emby, true, true},
        {SourceType::feiniu, true, false},  {SourceType::local, false, false},
    };
    SourceChoiceController choice(test::services());
    EXPECT_TRUE(QTest::qWaitFor([&] { return choice.ready(); }));
    EXPECT_EQ(choice.sources(), QStringList({"local", "webdav", "navidrome", "emby", "feiniu"}));
    for (const Case& c : cases) {
        SCOPED_TRACE(sourceTypeName(c.source).toStdString());
        // A leftover client must go in every case, even for Navidrome, where its type matches the
        // chosen source.
        streamClient() = std::make_shared<test::FakeStreamClient>(SourceType::navidrome);  // from before
        // Holding the old library keeps it alive, so the new one cannot reuse its address and
        // compare equal by chance.
        const std::shared_ptr<Library> before = currentLibrary();
        test::awaitTask(choice.chooseSourceAsync(c.source));
        EXPECT_EQ(choice.source(), sourceTypeName(c.source));
        EXPECT_EQ(isStreamSource(), c.stream);
        EXPECT_EQ(isNotStreamSource(), !c.stream);
        EXPECT_EQ(streamClient() != nullptr, c.client);
        if (c.client) {
            EXPECT_EQ(streamClient()->sourceType(), c.source);
        }
        EXPECT_NE(currentLibrary(), before) << "a new, empty library of the source";
        EXPECT_TRUE(choice.ready());
    }
}

TEST_F(SourceChoice, GetStartAsksForAServerWithoutConnectionAndStaysWhenCancelled) {
    SourceChoiceController choice(test::services());
    test::awaitTask(choice.chooseSourceAsync(SourceType::navidrome));
    EXPECT_FALSE(test::awaitTask(choice.getStartAsync()));
    EXPECT_EQ(asked, QStringList({"Navidrome is Not Connected"}));
    EXPECT_TRUE(isFirstLaunch());
    EXPECT_FALSE(QFile::exists(path("version.json")));

    // The same controller is asked again, so a refused start must leave it usable.
    confirmAnswer = true;
    EXPECT_TRUE(test::awaitTask(choice.getStartAsync()));
    EXPECT_FALSE(isFirstLaunch());
    EXPECT_FALSE(choice.firstLaunch());
    // The quotes belong to the file's content, which is a JSON string.
    EXPECT_EQ(test::readAll(path("version.json")), "\"4.6.1\"");
    EXPECT_FALSE(isLibraryBusy());
}

TEST_F(SourceChoice, GetStartWithASavedServerSynchronisesItWithoutAsking) {
    SourceChoiceController choice(test::services());
    test::awaitTask(choice.chooseSourceAsync(SourceType::emby));
    EXPECT_TRUE(test::awaitTask(choice.getStartAsync()));
    EXPECT_TRUE(asked.isEmpty());
    // The two songs are e1 and e2 from SetUpTestSuite; they are listed as soon as the awaited
    // start returns.
    EXPECT_EQ(library().songList.size(), 2);
    EXPECT_TRUE(QFile::exists(getSyncedFilePath(SourceType::emby)));
    // Polled, not checked at once, so the configuration may be written after the start has
    // finished.
    EXPECT_TRUE(QTest::qWaitFor([this] { return QFile::exists(path("config.json")); })) << "the choice is saved";
}

}  // namespace
