// The host loads App, which shows the main window with its first page.

#include "host.h"

#include "core/app_globals.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(Host, LoadsAppAndShowsTheWindow) {
    vestrel::localeNotifier().setValue(QStringLiteral("en"));
    vestrel::Host host;
    QString error;
    ASSERT_TRUE(host.start(&error, QStringLiteral(VESTREL_BIN_DIR "/libApp.so"))) << error.toStdString();
    QQuickView* window = host.mainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    ASSERT_NE(window->rootObject(), nullptr);
    auto* name = window->rootObject()->findChild<QObject*>("programName");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->property("text").toString(), "Vestrel");
    ASSERT_TRUE(host.context().channels.contains("com.orvane.menu"));
    EXPECT_NE(window->engine()->imageProvider("cover"), nullptr) << "cover views have their image provider";
    window->hide();
}

TEST(Host, MissingLibraryIsReported) {
    vestrel::Host host;
    QString error;
    EXPECT_FALSE(host.start(&error, QStringLiteral("/nonexistent/libApp.so")));
    EXPECT_FALSE(error.isEmpty());
}
