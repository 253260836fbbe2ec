// The host: it registers its plug-ins and loads App, which shows the main window; it
// reports a missing or broken libApp.so instead of crashing, outlives its last window and
// brings the window back on a reopen.

#include "qt_printers.h"

#include "host.h"
#include "native_menu_plugin.h"
#include "plugin_registry.h"

#include "core/app_globals.h"
#include "shell/native_menu.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

using namespace vestrel;

namespace {

const QString kStubApp = QStringLiteral(VESTREL_BIN_DIR "/libhost_stub_app.so");
const QString kStubWithoutEntry = QStringLiteral(VESTREL_BIN_DIR "/libhost_stub_no_entry.so");

struct HostRun {
    int exitCode = -1;
    QString errors;
};

// Runs a copy of the `vestrel` executable from a folder of its own, with `library` (if
// any) copied beside it as libApp.so.
HostRun runHost(const QByteArray& library, const QStringList& environment = {}) {
    QTemporaryDir folder;
    const QString executable = folder.filePath(QStringLiteral("vestrel"));
    EXPECT_TRUE(QFile::copy(QStringLiteral(VESTREL_BIN_DIR "/vestrel"), executable));
    if (!library.isNull()) {
        QFile file(folder.filePath(QStringLiteral("libApp.so")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(library);
    }
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const QString& pair : environment)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(env);
    process.start(executable, {});
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "the host crashed";
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

}  // namespace

TEST(Host, AMissingOrBrokenAppLibraryIsReportedWithANonZeroExit) {
    struct Case {
        const char* name;
        QByteArray library;  // null: no libApp.so at all
        QStringList environment;
        const char* message;
    };
    const Case cases[] = {
        {"missing", QByteArray(), {}, "libApp.so is missing"},
        {"not a library",
         QByteArray("\x7f"
                    "ELF but not really a shared library"),
         {},
         "cannot be loaded"},
        {"empty", QByteArray(""), {}, "cannot be loaded"},
        {"no entry point", readFile(kStubWithoutEntry), {}, "it has no vestrel_app_main"},
        {"entry point fails", readFile(kStubApp), {"VESTREL_STUB_APP_RESULT=5"}, "failed to start (code 5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun run = runHost(c.library, c.environment);
        EXPECT_EQ(run.exitCode, 1);
        const QStringList lines = run.errors.split(QLatin1Char('\n'));
        const bool reported = std::any_of(lines.begin(), lines.end(), [&c](const QString& line) {
            return line.startsWith(QStringLiteral("vestrel: ")) && line.contains(QLatin1String(c.message));
        });
        EXPECT_TRUE(reported) << run.errors.toStdString();
    }

    // In-process, the same failures leave the host with its message and no App.
    Host host;
    QString error;
    EXPECT_FALSE(host.start(&error, QStringLiteral("/nonexistent/libApp.so")));
    EXPECT_TRUE(error.contains(QStringLiteral("/nonexistent/libApp.so is missing"))) << error.toStdString();
}

TEST(Host, TheProcessOutlivesItsLastWindowAndAReopenBringsTheWindowBack) {
    const HostRun run = runHost(readFile(kStubApp), {"VESTREL_STUB_APP_CLOSE_AND_REOPEN=1"});
    EXPECT_EQ(run.exitCode, 42) << run.errors.toStdString();
}

TEST(Host, RegistersItsPluginsBeforeAppStartsAndReopensOnlyAHiddenWindow) {
    Host host;
    QString error;
    ASSERT_TRUE(host.start(&error, kStubApp)) << error.toStdString();
    EXPECT_EQ(host.plugins()->pluginNames(), QStringList({"HostApplicationPlugin", "NativeMenuPlugin"}));
    HostContext& context = host.context();
    EXPECT_NE(qobject_cast<NativeMenuPlugin*>(context.plugins.value("NativeMenuPlugin")), nullptr);
    ASSERT_TRUE(context.channels.contains(QString::fromLatin1(kMenuChannel)));
    HostApplication* application = context.application;
    ASSERT_NE(application, nullptr);
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());

    QQuickView* window = host.mainWindow();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(application->applicationShouldHandleReopen());
    EXPECT_TRUE(window->isVisible());

    // A visible window is left as it is.
    window->setWindowStates(Qt::WindowMaximized);
    EXPECT_TRUE(application->applicationShouldHandleReopen());
    EXPECT_EQ(window->windowStates(), Qt::WindowMaximized);

    // Minimised, hidden and closed windows come back.
    window->setWindowStates(Qt::WindowMinimized);
    EXPECT_TRUE(application->applicationShouldHandleReopen());
    EXPECT_FALSE(window->windowStates() & Qt::WindowMinimized);
    window->hide();
    EXPECT_TRUE(application->applicationShouldHandleReopen());
    EXPECT_TRUE(window->isVisible());
    window->close();
    EXPECT_TRUE(application->applicationShouldHandleReopen());
    EXPECT_TRUE(window->isVisible());
    window->hide();
}

// Last: App ends the run when its window hides, which later event loops would notice.
TEST(Host, LoadsAppWhoseMenusTheHostShows) {
    localeNotifier().setValue(QStringLiteral("en"));
    Host host;
    QString error;
    ASSERT_TRUE(host.start(&error, QStringLiteral(VESTREL_BIN_DIR "/libApp.so"))) << error.toStdString();
    QQuickView* window = host.mainWindow();
    ASSERT_NE(window, nullptr);
    // The window shows once the stores are read, then the screens.
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->rootObject() != nullptr; }));
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(window->rootObject()->findChild<QObject*>("viewEntry"), nullptr);
    EXPECT_EQ(window->title(), "Vestrel");
    EXPECT_NE(window->engine()->imageProvider("cover"), nullptr) << "cover views have their image provider";

    // App reaches the host's menu through the channel it was given.
    QStringList ran;
    QList<MenuItem> items{
        {std::nullopt, QStringLiteral("Play Now"), [&ran] { ran.append("Play Now"); }},
        MenuItem::divider(),
        {std::nullopt, QStringLiteral("Song Info"), [&ran] { ran.append("Song Info"); }},
    };
    QCoro::Task<> shown = NativeMenu::show(items);
    auto* plugin = qobject_cast<NativeMenuPlugin*>(host.context().plugins.value("NativeMenuPlugin"));
    ASSERT_NE(plugin, nullptr);
    QMenu* menu = plugin->openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 3);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[2]).center());
    QCoreApplication::processEvents();  // the host answers
    QCoreApplication::processEvents();  // App goes on
    EXPECT_EQ(ran, QStringList({"Song Info"}));
    EXPECT_TRUE(shown.isReady());
    window->hide();
}
