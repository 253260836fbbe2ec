// The font chosen in the font picker is the font of the program's texts: at start (the
// stored choice) and at once when the user picks another, for texts already on screen and
// texts made later, while texts with a family of their own (icons, previews) keep it.

#include "qml_test_view.h"
#include "temp_app_dir.h"

#include "settings/shell_settings.h"
#include "shell/app_font.h"

#include <gtest/gtest.h>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>

using namespace vestrel;

namespace {

const QByteArray kTexts = R"(
import QtQuick
import QtQuick.Controls.Basic
Item {
    Text { objectName: "label"; text: "Songs" }
    Button { objectName: "button"; y: 40; text: "Play All" }
    TextField { objectName: "field"; y: 100; width: 200 }
    Text { objectName: "icon"; y: 160; text: "home"; font.family: "DejaVu Sans Mono" }
}
)";

QString familyOf(const QQuickItem* item) { return item->property("font").value<QFont>().family(); }

class AppFont : public test::TempAppDir {};

TEST_F(AppFont, TheChosenFamilyReachesEveryTextAtStartAndAtOnce) {
    const QString serif = QStringLiteral("DejaVu Serif");
    const QString chinese = QStringLiteral("WenQuanYi Micro Hei");
    for (const QString& family : {serif, chinese}) {
        if (!QFontDatabase::families().contains(family))
            GTEST_SKIP() << family.toStdString() << " is not installed";
    }
    const QString starting = QGuiApplication::font().family();
    ASSERT_NE(starting, serif);

    // The stored choice applies before the screens are built.
    fontFamilyNotifier().setValue(serif);
    followFontFamily();
    test::QmlTestView view(kTexts);
    ASSERT_TRUE(view.ok());
    const QStringList names{"label", "button", "field"};
    for (const QString& name : names)
        EXPECT_EQ(familyOf(view.find(name)), serif) << name.toStdString();

    struct Case {
        QString chosen, expected;
    };
    const Case cases[] = {{chinese, chinese}, {QString(), starting}, {serif, serif}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        fontFamilyNotifier().setValue(c.chosen);
        // On screen now.
        for (const QString& name : names)
            EXPECT_EQ(familyOf(view.find(name)), c.expected) << name.toStdString();
        EXPECT_EQ(familyOf(view.find(QStringLiteral("icon"))), QStringLiteral("DejaVu Sans Mono"));
        // And made later.
        QQmlComponent later(view.window().engine());
        later.setData("import QtQuick\nText { text: \"Albums\" }", QUrl());
        std::unique_ptr<QObject> text(later.create());
        ASSERT_TRUE(text);
        EXPECT_EQ(text->property("font").value<QFont>().family(), c.expected);
    }
    fontFamilyNotifier().setValue(QString());
}

}  // namespace
