// The window's forms on a real X server under a window manager, through the real host and
// libApp.so: the desktop form switched to the mini player and back, three times. After
// every switch the window has the form's size, the form is laid out at that size (not at
// the other form's) and the buttons the user needs next (play, the way back, the mini
// switch) lie inside the window and take clicks there. Pictures of each form are saved.

#include "qt_printers.h"

#include "host.h"
#include "qml_test_view.h"
#include "screenshot_checks.h"

#include "core/app_globals.h"
#include "settings/view_state.h"
#include "shell/single_instance.h"
#include "shell/window_values.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace vestrel;

namespace {

QRectF sceneRectOf(const QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

std::string text(QSizeF size) { return std::to_string(size.width()) + "x" + std::to_string(size.height()); }
std::string text(QRectF rect) {
    return std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " + text(rect.size());
}

// A window manager on the test's X server, for as long as the test runs.
class WindowManager {
public:
    WindowManager() {
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty())
            return;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(openbox, {QStringLiteral("--sm-disable")});
        m_running = m_process.waitForStarted();
        // Time to take over the screen.
        QTest::qWait(700);
    }
    ~WindowManager() {
        if (!m_running)
            return;
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    bool running() const { return m_running; }

private:
    QProcess m_process;
    bool m_running = false;
};

// Seen and clicked where it is: its middle in the window and most of it inside.
bool isInside(const QRectF& item, const QRectF& window) {
    const QRectF shown = item.intersected(window);
    return window.contains(item.center()) && shown.width() * shown.height() >= 0.75 * item.width() * item.height();
}

struct FormCheck {
    const char* form;    // objectName of the form's root item
    QSize windowSize;    // the size the window must have
    QStringList inside;  // items that must lie inside the window
};

// The window shows `check.form` at the window's size, the window has the form's size and
// every named item lies inside it.
void expectLaidOut(QQuickView* window, const FormCheck& check, int round) {
    SCOPED_TRACE(std::string(check.form) + " round " + std::to_string(round));
    QQuickItem* content = window->contentItem();
    QQuickItem* root = window->rootObject();
    ASSERT_NE(root, nullptr);
    QQuickItem* form = nullptr;
    const bool settled = QTest::qWaitFor(
        [&] {
            form = test::findVisible(content, QString::fromLatin1(check.form));
            return window->isVisible() && window->size() == check.windowSize && form &&
                   form->size() == QSizeF(check.windowSize) && root->size() == QSizeF(check.windowSize);
        },
        10000);
    EXPECT_TRUE(settled) << "window " << text(QSizeF(window->size())) << " content " << text(root->size()) << " form "
                         << text(form ? form->size() : QSizeF());
    ASSERT_NE(form, nullptr);
    const QRectF windowRect(QPointF(0, 0), QSizeF(window->size()));
    const auto outside = [&] {
        QStringList names;
        for (const QString& name : check.inside) {
            QQuickItem* item = test::findItem(form, name);
            if (!item || !isInside(sceneRectOf(item), windowRect))
                names.append(name + QStringLiteral(" at ") +
                             QString::fromStdString(item ? text(sceneRectOf(item)) : std::string("nowhere")));
        }
        return names;
    };
    // Rows lay their buttons out once they show.
    (void)QTest::qWaitFor([&] { return outside().isEmpty(); }, 3000);
    EXPECT_EQ(outside(), QStringList()) << "window " << text(windowRect);
}

// Clicks the middle of the item, where a user sees it.
void click(QQuickView* window, QQuickItem* item) {
    ASSERT_NE(item, nullptr);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    // The pointer over it shows it (the mini player's controls show while it is over them).
    int step = 0;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // In from outside the window, as a user's pointer comes.
            if (++step % 2) {
                QEvent leave(QEvent::Leave);
                QCoreApplication::sendEvent(window, &leave);
            }
            QTest::mouseMove(window, centre.toPoint() + QPoint(step % 2, 0));
            return item->isVisible();
        },
        3000))
        << item->objectName().toStdString() << " stays hidden";
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

void save(QQuickView* window, const QString& name) {
    QTest::qWait(300);
    const QImage shot = window->grabWindow();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(test::screenshotDir() + QLatin1Char('/') + name + QStringLiteral(".png")));
}

TEST(WindowForms, DesktopAndMiniPlayerAreEachLaidOutAtTheirWindowSizeAfterEverySwitch) {
    WindowManager manager;
    if (!manager.running())
        GTEST_SKIP() << "openbox is not installed";

    QTemporaryDir home;
    const QString appDir = home.filePath(QStringLiteral("vestrel"));
    ASSERT_TRUE(QDir().mkpath(appDir));
    {
        // A program that was set up before: it starts into the desktop form.
        QFile version(appDir + QStringLiteral("/version.json"));
        ASSERT_TRUE(version.open(QIODevice::WriteOnly));
        version.write("\"4.6.1\"");
    }
    setAppSupportDir(appDir);
    localeNotifier().setValue(QStringLiteral("en"));

    Host host;
    QString error;
    ASSERT_TRUE(host.start(&error, QStringLiteral(VESTREL_BIN_DIR "/libApp.so"))) << error.toStdString();
    QQuickView* window = host.mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    const QSize desktopSize = mainSize().toSize();
    const QSize miniFormSize = miniSize().toSize();
    const FormCheck desktop{
        "landscapeView", desktopSize, {QStringLiteral("titleBar_mini"), QStringLiteral("playOrPauseButton")}};
    const FormCheck mini{"miniView",
                         miniFormSize,
                         {QStringLiteral("playOrPauseButton"), QStringLiteral("miniBackToNormal"),
                          QStringLiteral("miniClose"), QStringLiteral("miniBottomControls")}};
    expectLaidOut(window, desktop, 0);
    save(window, QStringLiteral("window_forms_desktop_start"));

    for (int round = 1; round <= 3; ++round) {
        click(window, test::findVisible(window->contentItem(), QStringLiteral("titleBar_mini")));
        ASSERT_TRUE(QTest::qWaitFor([] { return viewModeNotifier().value() == ViewMode::mini; }, 5000));
        // The pointer over the cover shows the controls.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == miniFormSize; }, 5000));
        QQuickItem* controls = test::findItem(window->contentItem(), QStringLiteral("miniTopControls"));
        ASSERT_NE(controls, nullptr);
        int step = 0;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                QTest::mouseMove(window, QPoint(window->width() / 2 + (++step % 2), window->height() / 2));
                return controls->isVisible();
            },
            5000));
        expectLaidOut(window, mini, round);
        EXPECT_TRUE(window->flags().testFlag(Qt::WindowStaysOnTopHint));
        QQuickItem* back = test::findItem(window->contentItem(), QStringLiteral("miniBackToNormal"));
        ASSERT_NE(back, nullptr);
        if (round == 1)
            save(window, QStringLiteral("window_forms_mini"));

        click(window, back);
        ASSERT_TRUE(QTest::qWaitFor([] { return viewModeNotifier().value() == ViewMode::normal; }, 5000));
        expectLaidOut(window, desktop, round);
        EXPECT_FALSE(window->flags().testFlag(Qt::WindowStaysOnTopHint));
        if (round == 1)
            save(window, QStringLiteral("window_forms_desktop_back"));
    }

    window->hide();
    SingleInstance::end();
}

}  // namespace
