// The form of the window after the first launch: mini, big picture, the phone-style form
// under 800 wide and the desktop form from 800; a form not built yet (the big-picture
// form) shows the placeholder page with its name, and a change of the view mode rebuilds
// without a restart.

#include "qml_test_view.h"
#include "qt_printers.h"
#include "temp_app_dir.h"

#include "collections/library_loader.h"
#include "library/library.h"
#include "settings/view_state.h"
#include "views/entry/view_entry_controller.h"

#include <gtest/gtest.h>
#include <QTest>

using namespace vestrel;

namespace {

TEST(ViewEntryForm, FollowsTheViewModeAndTheWidth) {
    const std::tuple<ViewMode, qreal, const char*> cases[] = {
        {ViewMode::normal, 799, "PortraitView"}, {ViewMode::normal, 800, "LandscapeView"},
        {ViewMode::normal, 0, "PortraitView"},   {ViewMode::mini, 1200, "MiniView"},
        {ViewMode::mini, 300, "MiniView"},       {ViewMode::bigPicture, 500, "BigPictureView"},
    };
    for (const auto& [mode, width, form] : cases)
        EXPECT_EQ(ViewEntryController::formFor(mode, width), form) << width;
}

class ViewEntryScreen : public test::TempAppDir {};

TEST_F(ViewEntryScreen, ShowsTheFormOfTheModeOrItsPlaceholderAndRebuildsOnChange) {
    setLibrary(std::make_shared<Library>());
    isFirstLaunch() = false;
    viewModeNotifier().setValue(ViewMode::normal);
    test::QmlTestView view("import Vestrel\nViewEntry {}", 900, 600);
    ASSERT_TRUE(view.ok());
    EXPECT_FALSE(view.find("firstLaunchView"));
    // A built form by its own name, else the name on the placeholder page.
    const auto shownForm = [&] {
        if (view.find("landscapeView"))
            return QStringLiteral("LandscapeView");
        if (view.find("portraitView"))
            return QStringLiteral("PortraitView");
        if (view.find("miniView"))
            return QStringLiteral("MiniView");
        QQuickItem* placeholder = view.find("formPlaceholder");
        QQuickItem* title = placeholder ? test::findVisible(placeholder, "placeholderTitle") : nullptr;
        return title ? title->property("text").toString() : QString();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownForm() == "LandscapeView"; })) << shownForm().toStdString();

    view.root()->setWidth(799);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownForm() == "PortraitView"; })) << shownForm().toStdString();

    viewModeNotifier().setValue(ViewMode::mini);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownForm() == "MiniView"; })) << shownForm().toStdString();
    viewModeNotifier().setValue(ViewMode::normal);
}

TEST_F(ViewEntryScreen, AFirstLaunchShowsTheSourceChoice) {
    setLibrary(std::make_shared<Library>());
    isFirstLaunch() = true;
    test::QmlTestView view("import Vestrel\nViewEntry {}", 900, 600);
    ASSERT_TRUE(view.ok());
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.find("sourceCard_feiniu") != nullptr; }));
    EXPECT_FALSE(view.find("formPlaceholder"));
    isFirstLaunch() = false;
}

}  // namespace
