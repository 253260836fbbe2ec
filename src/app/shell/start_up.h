#pragma once
// The start-up sequence of the program and the "viewMode.json" file. The steps are slots
// that the entry point fills with the real parts (and tests with recorders), so the order
// and the conditions live here in one place:
//   view mode, log, single instance, keyboard, window, licences, engine, stores, glass
//   effects, default root layer, root view, "App start", then, once the first frame is on
//   screen, the tray and the library load.

#include "settings/view_state.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace vestrel {

struct StartUpSteps {
    std::function<void()> readViewMode;
    std::function<void()> openLog;
    // False when another instance runs: start-up stops there.
    std::function<bool()> singleInstance;
    // Fills the hook slots; runs before the stores read the configuration.
    std::function<void()> connectServices;
    std::function<void()> keyboardInit;
    std::function<void()> setupWindow;
    std::function<void()> setupTray;
    std::function<void()> registerLicenses;
    std::function<void()> initAudioService;
    std::function<QCoro::Task<>()> loaderInit;
    std::function<void()> prepareGlassEffects;
    std::function<void()> switchRootLayer;
    // Loads the root view; false when it failed to build.
    std::function<bool()> startRootView;
    std::function<void(const QString&)> log;
    // Calls back once the first frame of the root view has been drawn.
    std::function<void(std::function<void()>)> afterFirstFrame;
    std::function<QCoro::Task<>()> loadLibrary;
    // Read after the stores are prepared.
    std::function<ViewMode()> viewMode;
    std::function<bool()> isFirstLaunch;
};

class StartUp {
public:
    static inline const QString kViewModeFileName = QStringLiteral("viewMode.json");

    enum class Outcome { started, anotherInstanceRuns, rootViewFailed };

    // Runs the steps in order and completes once the library of the active source has
    // loaded (or with the reason it stopped earlier). An empty slot is skipped.
    static QCoro::Task<Outcome> run(StartUpSteps steps);

    // The form named exactly by the text ("normal", "mini", "bigPicture"), else none.
    static std::optional<ViewMode> viewModeFromText(const QByteArray& text);
    static QString viewModeName(ViewMode mode);
    // Reads "viewMode.json" of `dir` into `viewModeNotifier` (normal for a missing file or
    // any other text), then writes every later change of the form to the file in the
    // background.
    static void readViewMode(const QString& dir);
};

}  // namespace vestrel
