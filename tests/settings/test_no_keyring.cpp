// Server passwords on a desktop without a keyring: a session bus of its own on which no
// Secret Service (nor any other keyring) runs, and the real keyring store over it.

#include "await_task.h"
#include "center_message_recorder.h"
#include "rclone_webdav_server.h"
#include "temp_app_dir.h"
#include "test_services.h"

#include "core/app_globals.h"
#include "service_wiring.h"
#include "settings/client_factories.h"
#include "settings/config.h"
#include "settings/secure_store.h"
#include "sources/web_dav_client.h"
#include "views/sources/connect_client_controller.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vestrel;
using namespace vestrel::test;

namespace {

// A session bus that offers no services at all: nothing can be started on it by name.
class BareSessionBus : public ::testing::Environment {
public:
    void SetUp() override {
        const QString config = m_dir.path() + "/session.conf";
        writeAll(config, "<busconfig><type>session</type><listen>unix:dir=" + m_dir.path().toUtf8() +
                             "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                             "<allow own=\"*\"/></policy></busconfig>");
        m_daemon.start("dbus-daemon", {"--config-file=" + config, "--nofork", "--print-address=1"});
        ASSERT_TRUE(m_daemon.waitForStarted(5000));
        ASSERT_TRUE(m_daemon.waitForReadyRead(5000));
        const QByteArray address = m_daemon.readLine().trimmed();
        ASSERT_FALSE(address.isEmpty());
        // Before anything in this process has asked for the session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    }
    void TearDown() override {
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
};

const auto* const kBus = ::testing::AddGlobalTestEnvironment(new BareSessionBus);

class NoKeyring : public TempAppDir {
protected:
    void TearDown() override {
        webDavClient() = nullptr;
        clientFactories() = {};
    }
    // Every file below the application-support directory, as one text.
    QByteArray everythingWritten() const {
        QByteArray all;
        QDirIterator it(appSupportDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            all += readAll(it.next());
        return all;
    }
};

}  // namespace

TEST_F(NoKeyring, ASavedPasswordIsNeverWrittenTheUserIsToldAndAskedAgainAtTheNextStart) {
    KeychainSecureStore store(QStringLiteral("vestrel-tests"), std::chrono::seconds(10));
    ASSERT_FALSE(awaitTask(store.write("probe", "x")).ok()) << "a keyring answered on the bare bus";

    const QString share = path("share");
    QDir().mkpath(share + "/Music");
    RcloneWebDavServer server(share);
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    connectServices();
    awaitTask(config().load());

    // Saved from the connection form: the connection holds, the password is kept nowhere
    // and the user hears that it will be asked again.
    CenterMessageRecorder messages;
    ConnectClientController form(test::services());
    form.setSource(SourceType::webdav);
    form.setUrl(server.url("/"));
    form.setUsername(server.user());
    form.setPassword(server.password());
    awaitTask(form.onSave());
    ASSERT_TRUE(webDavClient());
    EXPECT_EQ(webDavClient()->password, server.password());
    EXPECT_TRUE(config().passwordNotKept(SourceType::webdav));
    EXPECT_EQ(messages.messages, QStringList{"Saved, but without a keyring the password cannot be kept; it will be "
                                             "asked again at the next start"});
    EXPECT_FALSE(everythingWritten().contains(server.password().toUtf8()));
    EXPECT_TRUE(readAll(appSupportDir() + "/config.json").contains(server.user().toUtf8()));

    // The next start has the connection without its password, and asks for it.
    awaitTask(config().load());
    ASSERT_TRUE(webDavClient());
    EXPECT_TRUE(webDavClient()->password.isEmpty());
    EXPECT_EQ(config().passwordsToAsk(), std::set<SourceType>{SourceType::webdav});
}
