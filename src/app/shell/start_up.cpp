#include "shell/start_up.h"

#include "core/atomic_file.h"
#include "core/logger.h"

#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <QCoro/QCoroSignal>

namespace vestrel {

namespace {

// Opened once by the first-frame callback; start-up waits on it.
class FrameGate : public QObject {
    Q_OBJECT
public:
    bool isOpen = false;
    void open() {
        if (isOpen)
            return;
        isOpen = true;
        emit opened();
    }
signals:
    void opened();
};

void call(const std::function<void()>& step) {
    if (step)
        step();
}

// One thread, so the writes of two quick changes land in the order they were made.
QThreadPool& viewModeWriter() {
    static auto* pool = [] {
        auto* p = new QThreadPool();
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

}  // namespace

QCoro::Task<StartUp::Outcome> StartUp::run(StartUpSteps steps) {
    call(steps.readViewMode);
    call(steps.openLog);
    if (steps.singleInstance && !steps.singleInstance())
        co_return Outcome::anotherInstanceRuns;
    call(steps.connectServices);
    call(steps.keyboardInit);
    call(steps.setupWindow);
    call(steps.registerLicenses);
    call(steps.initAudioService);
    if (steps.loaderInit)
        co_await steps.loaderInit();
    call(steps.prepareGlassEffects);
    const ViewMode mode = steps.viewMode ? steps.viewMode() : ViewMode::normal;
    const bool firstLaunch = steps.isFirstLaunch && steps.isFirstLaunch();
    if (mode != ViewMode::bigPicture && !firstLaunch)
        call(steps.switchRootLayer);
    if (steps.startRootView && !steps.startRootView())
        co_return Outcome::rootViewFailed;
    if (steps.log)
        steps.log(QStringLiteral("App start"));
    // The library loads once the window shows its first frame, so a large library never
    // delays it; the screens follow the load through the library's values.
    if (steps.afterFirstFrame) {
        auto gate = std::make_shared<FrameGate>();
        steps.afterFirstFrame([weak = std::weak_ptr<FrameGate>(gate)] {
            if (const auto alive = weak.lock())
                alive->open();
        });
        if (!gate->isOpen)
            co_await qCoro(gate.get(), &FrameGate::opened);
    }
    // The tray icon waits for the first frame too: the window does not need it to show.
    call(steps.setupTray);
    if (steps.loadLibrary)
        co_await steps.loadLibrary();
    co_return Outcome::started;
}

std::optional<ViewMode> StartUp::viewModeFromText(const QByteArray& text) {
    for (ViewMode mode : {ViewMode::normal, ViewMode::mini, ViewMode::bigPicture}) {
        if (text == viewModeName(mode).toLatin1())
            return mode;
    }
    return std::nullopt;
}

QString StartUp::viewModeName(ViewMode mode) {
    switch (mode) {
        case ViewMode::mini:
            return QStringLiteral("mini");
        case ViewMode::bigPicture:
            return QStringLiteral("bigPicture");
        case ViewMode::normal:
            break;
    }
    return QStringLiteral("normal");
}

void StartUp::readViewMode(const QString& dir) {
    const QString path = dir + QLatin1Char('/') + kViewModeFileName;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray text = file.readAll();
        const std::optional<ViewMode> mode = viewModeFromText(text);
        if (!mode && !text.isEmpty()) {
            // Said once the log file is open (the step after this one).
            const QString line = path + QStringLiteral(" names no view mode (\"") +
                                 QString::fromUtf8(text.left(32)).toHtmlEscaped() +
                                 QStringLiteral("\"), starting in the normal view");
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    app, [line] { logger().output(line); }, Qt::QueuedConnection);
            else
                logger().output(line);
        }
        viewModeNotifier().setValue(mode.value_or(ViewMode::normal));
    }
    QObject::connect(&viewModeNotifier(), &ValueNotifier::changed, &viewModeNotifier(), [path] {
        const QByteArray name = viewModeName(viewModeNotifier().value()).toLatin1();
        viewModeWriter().start([path, name] {
            QString error;
            if (writeFileAtomically(path, name, &error))
                return;
            // The log lives on the UI thread.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [path, error] {
                    logger().output(QStringLiteral("Could not write ") + path + QStringLiteral(": ") + error);
                },
                Qt::QueuedConnection);
        });
    });
}

}  // namespace vestrel

#include "start_up.moc"
