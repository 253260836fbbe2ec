// Centred messages pass a two-second throttle on a monotonic clock and each lives for its
// own duration; the loading overlay goes up and down with its holders and, while up,
// keeps every click from the window below.

#include "model_tester.h"

#include "core/center_message.h"
#include "qml_test_view.h"
#include "scoped_value.h"
#include "shell/center_overlay.h"

#include <gtest/gtest.h>
#include <QTest>

#include <stdexcept>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

CenterMessages::Clock::time_point g_now;
CenterMessages::Clock::time_point fakeNow() { return g_now; }

class CenterOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        centerMessages().lastCenterMessageTime.reset();
        overlay = &CenterOverlay::instance();
        overlayTester = test::testModel(overlay);
    }
    void TearDown() override {
        centerMessages().lastCenterMessageTime.reset();
        EXPECT_TRUE(QTest::qWaitFor([this] { return overlay->rowCount() == 0; }, 2000));
        while (centerMessages().isLoading())
            removeCenterLoading();
    }
    // Shows `text` at `at` after the first message.
    void showAt(std::chrono::milliseconds at, const QString& text, int durationMs = 2000) {
        g_now = CenterMessages::Clock::time_point(100s) + at;
        showCenterMessage(text, durationMs);
    }
    ScopedValue<CenterMessages::Clock::time_point (*)()> clock{CenterMessages::now, &fakeNow};
    ScopedValue<std::chrono::milliseconds> throttle{CenterMessages::throttle, 2000ms};
    CenterOverlay* overlay = nullptr;
    test::ModelTester overlayTester;
};

}  // namespace

TEST_F(CenterOverlayTest, MessagesWithinTwoSecondsOfTheLastShownAreDropped) {
    showAt(0ms, "first", 60);
    showAt(1500ms, "dropped", 60);
    showAt(1999ms, "dropped too", 60);
    showAt(2500ms, "third", 60);  // measured from "first", the last one that passed
    showAt(4000ms, "dropped again", 60);
    EXPECT_EQ(overlay->messages(), QStringList({"first", "third"}));
}

TEST_F(CenterOverlayTest, EachMessageLeavesAfterItsOwnDuration) {
    showAt(0ms, "long", 400);
    showAt(3000ms, "short", 40);
    EXPECT_EQ(overlay->messages(), QStringList({"long", "short"}));  // the newer one on top
    ASSERT_TRUE(QTest::qWaitFor([this] { return overlay->rowCount() == 1; }, 2000));
    EXPECT_EQ(overlay->messages(), QStringList({"long"}));
    ASSERT_TRUE(QTest::qWaitFor([this] { return overlay->rowCount() == 0; }, 2000));
}

TEST_F(CenterOverlayTest, LoadingStaysUpUntilTheLastHolderRemovesIt) {
    removeCenterLoading();  // none up: nothing happens
    EXPECT_FALSE(overlay->loading());
    showCenterLoading();
    showCenterLoading();
    removeCenterLoading();
    EXPECT_TRUE(overlay->loading());
    removeCenterLoading();
    EXPECT_FALSE(overlay->loading());

    // A scope guard takes it down however its scope ends.
    try {
        CenterLoadingScope loading;
        EXPECT_TRUE(overlay->loading());
        throw std::runtime_error("failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(overlay->loading());
}

TEST_F(CenterOverlayTest, TheOverlayBlocksTheWindowWhileLoadingAndShowsMessagesCentred) {
    test::QmlTestView view(R"(
        import QtQuick
        import Vestrel
        Item {
            property int clicks: 0
            MouseArea { anchors.fill: parent; onClicked: parent.clicks++ }
            CenterOverlayLayer { anchors.fill: parent }
        })");
    ASSERT_TRUE(view.ok());
    view.clickAt({100, 100});
    EXPECT_EQ(view.root()->property("clicks").toInt(), 1);

    showCenterLoading();
    ASSERT_NE(view.find("loadingSpinner"), nullptr);
    view.clickAt({100, 100});
    view.clickAt({400, 300});
    EXPECT_EQ(view.root()->property("clicks").toInt(), 1);
    removeCenterLoading();
    EXPECT_EQ(view.find("loadingSpinner"), nullptr);
    view.clickAt({100, 100});
    EXPECT_EQ(view.root()->property("clicks").toInt(), 2);

    // A long message wraps inside the 300-pixel box, centred in the window.
    showAt(0ms, QString("Syncing library, try again later. ").repeated(8), 300);
    QQuickItem* box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = view.find("centerMessage")) != nullptr; }, 2000));
    EXPECT_LE(box->width(), 300);
    EXPECT_GT(box->width(), 250);
    EXPECT_GT(box->height(), 100);
    const QPointF centre = box->mapToScene(QPointF(box->width() / 2, box->height() / 2));
    EXPECT_NEAR(centre.x(), 400, 1);
    EXPECT_NEAR(centre.y(), 300, 1);
}
