// Runs the Qt Quick Tests of quick/ beside this file (the keyboard walk through the pages) over the
// fixture library in a temporary application directory.

#include "page_library.h"
#include "test_services.h"

#include "core/app_globals.h"
#include "settings/view_state.h"
#include "shell/color_manager.h"
#include "shell/cover_image_provider.h"
#include "shell/gamepad_input_layer.h"
#include "shell/l10n.h"
#include "shell/layers_manager.h"
#include "shell/picture_load_scheduler.h"

#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>
#include <QtQuickTest>

namespace vestrel {

class PageWalkSetup : public QObject {
    Q_OBJECT

public slots:
    // Called once for each QML file, each with an engine of its own.
    void qmlEngineAvailable(QQmlEngine* engine) {
        test::resetServices();
        test::services().attachTo(*engine);
        // The previous file's covers may still be read on worker threads: its fixture, which
        // they read, is replaced below.
        waitForCoverLoads();
        setAppSupportDir(m_dir.path());
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        registerCoverImageProvider(engine);
        localeNotifier().setValue(QStringLiteral("en"));
        viewModeNotifier().setValue(ViewMode::normal);
        m_fixture = test::buildPageLibrary();
        colorManager().updateColors();
        layersManager().switchRootLayer(QStringLiteral("home"));
    }

    // The covers the walk asked for are read on worker threads: the program waits for
    // them before its objects go.
    void cleanupTestCase() { waitForCoverLoads(); }

private:
    static void waitForCoverLoads() {
        const bool idle = QTest::qWaitFor(
            [] { return pictureLoadScheduler().running() == 0 && pictureLoadScheduler().queued() == 0; }, 10000);
        if (!idle)
            qWarning("cover loads still running");
    }

    QTemporaryDir m_dir;
    test::PageLibrary m_fixture;
};

}  // namespace vestrel

QUICK_TEST_MAIN_WITH_SETUP(page_walk, vestrel::PageWalkSetup)

#include "test_page_walk_quick.moc"
