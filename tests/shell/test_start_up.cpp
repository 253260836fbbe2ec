// Start-up: the steps run in their fixed order, the tray and the library only after the first
// frame, a second instance and a failed root view stop it, and "viewMode.json" picks and
// keeps the window's form.

#include "await_task.h"
#include "qt_printers.h"
#include "temp_app_dir.h"

#include "core/logger.h"
#include "settings/view_state.h"
#include "shell/start_up.h"

#include <gtest/gtest.h>
#include <QCoro/QCoroTimer>
#include <QFile>
#include <QTest>

using namespace vestrel;

namespace {

// Runs the start-up sequence against fake steps and checks their order, then checks how the view
// mode file is read and written. The steps built here append their names to one trace, while the
// flags choose the view mode, the first launch, the single-instance answer and whether the root
// view builds. They hold a pointer to the recorder, which must therefore outlive the run. The
// first-frame callback is stored instead of called, so a test can hold start-up at that point and
// release it by hand.
struct Recorder {
    QStringList trace;
    ViewMode mode = ViewMode::normal;
    bool firstLaunch = false;
    bool firstInstance = true;
    bool rootViewBuilds = true;
    std::function<void()> frame;  // the first frame, drawn when the test says so

    StartUpSteps steps() {
        StartUpSteps s;
        // Only the pointer to the name is captured, so callers must pass string literals, which
        // stay valid for the whole run.
        const auto step = [this](const char* name) { return [this, name] { trace.append(name); }; };
        s.readViewMode = step("viewMode");
        s.openLog = step("log");
        s.singleInstance = [this] {
            trace.append("singleInstance");
            return firstInstance;
        };
        s.connectServices = step("connectServices");
        s.keyboardInit = step("keyboard");
        s.setupWindow = step("window");
        s.setupTray = step("tray");
        s.registerLicenses = step("licenses");
        s.initAudioService = step("audio");
        // Suspending between the two entries shows whether the sequence waits: if it did not,
        // "glass" would land before "loaderInit done".
        s.loaderInit = [this]() -> QCoro::Task<> {
            trace.append("loaderInit");
            QTimer timer;
            timer.start(1);
            co_await timer;  // the stores are read asynchronously
            trace.append("loaderInit done");
        };
        s.prepareGlassEffects = step("glass");
        s.switchRootLayer = step("rootLayer");
        s.startRootView = [this] {
            trace.append("rootView");
            return rootViewBuilds;
        };
        s.log = [this](const QString& line) { trace.append("log " + line); };
        // An empty `frame` afterwards means that start-up never got as far as asking for the first
        // frame.
        s.afterFirstFrame = [this](std::function<void()> then) { frame = std::move(then); };
        s.loadLibrary = [this]() -> QCoro::Task<> {
            trace.append("loadLibrary");
            co_return;
        };
        s.viewMode = [this] { return mode; };
        s.isFirstLaunch = [this] { return firstLaunch; };
        return s;
    }
};

// The part shared by each successful run. The optional "rootLayer" comes after it, so the cases
// need to add only their tail.
const QStringList kUntilRootView{"viewMode", "log",   "singleInstance", "connectServices", "keyboard", "window",
                                 "licenses", "audio", "loaderInit",     "loaderInit done", "glass"};

TEST(StartUp, RunsTheStepsInOrderAndLoadsTheLibraryAfterTheFirstFrame) {
    struct Case {
        const char* name;
        ViewMode mode;
        bool firstLaunch;
        bool switchesRootLayer;
    };
    // The root layer is switched for the normal and mini forms, but not for big picture, nor on a
    // first launch even though its mode is normal.
    const Case cases[] = {
        {"normal", ViewMode::normal, false, true},
        {"mini", ViewMode::mini, false, true},
        {"big picture", ViewMode::bigPicture, false, false},
        {"first launch", ViewMode::normal, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        recorder.mode = c.mode;
        recorder.firstLaunch = c.firstLaunch;
        QCoro::Task<StartUp::Outcome> run = StartUp::run(recorder.steps());
        // The run suspends inside loaderInit, so the event loop has to turn before it reaches the
        // first-frame step.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(recorder.frame); }));
        QStringList expected = kUntilRootView;
        if (c.switchesRootLayer)
            expected.append("rootLayer");
        expected << "rootView"
                 << "log App start";
        EXPECT_EQ(recorder.trace, expected);

        // Neither the tray nor the library comes before the first frame is drawn.
        QTest::qWait(20);
        EXPECT_FALSE(recorder.trace.contains("loadLibrary"));
        EXPECT_FALSE(recorder.trace.contains("tray"));
        // The task is still suspended on the stored callback; calling it below is what lets the
        // run finish.
        EXPECT_FALSE(run.isReady());
        recorder.frame();
        EXPECT_EQ(test::awaitTask(std::move(run)), StartUp::Outcome::started);
        // Cutting off the part already checked leaves what the frame released: the tray first,
        // then the library.
        EXPECT_EQ(recorder.trace.mid(expected.size()), (QStringList{"tray", "loadLibrary"}));
    }
}

TEST(StartUp, StopsForASecondInstanceAndForARootViewThatFails) {
    Recorder second;
    second.firstInstance = false;
    EXPECT_EQ(test::awaitTask(StartUp::run(second.steps())), StartUp::Outcome::anotherInstanceRuns);
    // The refused step is itself in the trace, but nothing after it, so no service is connected
    // and no window set up.
    EXPECT_EQ(second.trace, QStringList({"viewMode", "log", "singleInstance"})) << "never reaches the keyboard hook";

    Recorder broken;
    broken.rootViewBuilds = false;
    EXPECT_EQ(test::awaitTask(StartUp::run(broken.steps())), StartUp::Outcome::rootViewFailed);
    // With "rootView" last, the "App start" line was not logged either.
    EXPECT_EQ(broken.trace.last(), "rootView");
    EXPECT_FALSE(broken.frame) << "no library load waits for a frame that never comes";
}

class ViewModeFile : public test::TempAppDir {};

TEST_F(ViewModeFile, PicksTheFormByExactNameAndWritesEveryChange) {
    // The match is on the exact bytes: a trailing newline, another case or JSON quotes each make
    // the text unknown, and the caller's fallback then gives the normal form.
    const std::pair<QByteArray, ViewMode> cases[] = {
        {"normal", ViewMode::normal}, {"mini", ViewMode::mini},         {"bigPicture", ViewMode::bigPicture},
        {"mini\n", ViewMode::normal}, {"Mini", ViewMode::normal},       {"\"mini\"", ViewMode::normal},
        {"", ViewMode::normal},       {"bigpicture", ViewMode::normal},
    };
    for (const auto& [text, mode] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(StartUp::viewModeFromText(text).value_or(ViewMode::normal), mode);
    }

    const QString file = path(StartUp::kViewModeFileName);
    test::writeAll(file, "mini");
    // Set to something other than the file's content, so that the mini form seen below can only
    // come from reading it.
    viewModeNotifier().setValue(ViewMode::normal);
    StartUp::readViewMode(dir.path());
    EXPECT_EQ(viewModeNotifier().value(), ViewMode::mini);

    // Written in the background; two quick changes land in order.
    viewModeNotifier().setValue(ViewMode::normal);
    viewModeNotifier().setValue(ViewMode::bigPicture);
    EXPECT_TRUE(QTest::qWaitFor([&] { return test::readAll(file) == "bigPicture"; }));
    // A write of "normal" that finished late would overwrite the file now, so it is read a second
    // time.
    QTest::qWait(20);
    EXPECT_EQ(test::readAll(file), "bigPicture");
}

TEST_F(ViewModeFile, GarbageStartsInTheNormalFormAndIsLogged) {
    // The text contains "mini" but is not equal to it, so a search for the name would wrongly
    // accept it.
    test::writeAll(path(StartUp::kViewModeFileName), "\x01mini?");
    // Starting from mini shows that unknown text actively sets the normal form instead of leaving
    // the value alone.
    viewModeNotifier().setValue(ViewMode::mini);
    const qsizetype logStart = logger().logText().size();
    StartUp::readViewMode(dir.path());
    EXPECT_EQ(viewModeNotifier().value(), ViewMode::normal);
    QTest::qWait(20);  // said once the log is open, the step after
    const QString log = logger().logText().mid(logStart);
    EXPECT_TRUE(log.contains("names no view mode")) << log.toStdString();
}

TEST_F(ViewModeFile, AMissingFileStartsInTheNormalFormAndIsNotCreated) {
    viewModeNotifier().setValue(ViewMode::normal);
    StartUp::readViewMode(dir.path());
    EXPECT_EQ(viewModeNotifier().value(), ViewMode::normal);
    QTest::qWait(20);
    // Reading must not write the default back; the file appears only through a change of form.
    EXPECT_FALSE(QFile::exists(path(StartUp::kViewModeFileName)));
}

}  // namespace
