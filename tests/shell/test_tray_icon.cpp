// The tray: its icon and tooltip, the seven menu entries in the chosen or the system's
// language, and what the icon and each entry do.

#include "core/app_globals.h"
#include "shell/tray_icon.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

using namespace vestrel;

namespace {

// Turns a menu into a list of its texts, with "-" for separators, so that a whole menu can be
// compared at once. The first test checks the table of entries and the choice of language without
// a tray. The second sets up the shared tray, expects its labels to follow the locale notifier,
// then fills the global action slots with recorders and triggers the entries. Tray, locale and
// slots are process-wide, so the order of steps inside that test matters.
QStringList labelsOf(const QMenu* menu) {
    QStringList labels;
    for (const QAction* action : menu->actions())
        labels << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return labels;
}

TEST(TrayMenu, EntriesInBothLanguages) {
    const QList<TrayMenuEntry> english{
        {"show", "normal", "Show App", true},
        {"", "separator", "", false},
        {"skipToPrevious", "normal", "Skip to Previous", true},
        {"togglePlay", "normal", "Play/Pause", true},
        {"skipToNext", "normal", "Skip to Next", true},
        {"", "separator", "", false},
        {"exit", "normal", "Exit", true},
    };
    EXPECT_EQ(TrayIcon::menuEntries(AppLocalizations::english()), english);
    QStringList chinese;
    for (const TrayMenuEntry& entry : TrayIcon::menuEntries(AppLocalizations::chinese()))
        chinese << entry.label;
    EXPECT_EQ(chinese, QStringList({"显示应用", "", "上一首", "播放/暂停", "下一首", "", "退出"}));

    // A language the table lacks gets English; any form of Chinese gets Chinese.
    EXPECT_EQ(&TrayIcon::localizationsFor("fr_FR"), &AppLocalizations::english());
    // Addresses are compared, not contents: the function returns a reference to one of the shared
    // tables. An empty name counts as a language the table lacks.
    EXPECT_EQ(&TrayIcon::localizationsFor(""), &AppLocalizations::english());
    EXPECT_EQ(&TrayIcon::localizationsFor("zh_TW"), &AppLocalizations::chinese());
}

TEST(Tray, FollowsTheLanguageAndRunsTheActionOfEachEntryAndTheIcon) {
    const QStringList english{"Show App", "-", "Skip to Previous", "Play/Pause", "Skip to Next", "-", "Exit"};
    const QStringList chinese{"显示应用", "-", "上一首", "播放/暂停", "下一首", "-", "退出"};
    // The machine's language is not known in advance, so the expected labels are worked out from
    // the same table, which the first test has already checked.
    QStringList system;
    for (const TrayMenuEntry& entry : TrayIcon::menuEntries(TrayIcon::localizationsFor(QLocale::system().name())))
        system << (entry.type == "separator" ? QStringLiteral("-") : entry.label);

    // The settings are read before the tray is set up: it starts in the chosen language.
    localeNotifier().setValue("zh");
    TrayIcon& tray = TrayIcon::instance();
    tray.setUpTray();
    ASSERT_NE(tray.trayIcon(), nullptr);
    EXPECT_EQ(tray.trayIcon()->toolTip(), "Vestrel");
    EXPECT_FALSE(tray.trayIcon()->icon().isNull());
    ASSERT_EQ(tray.trayIcon()->contextMenu(), tray.menu());
    EXPECT_EQ(labelsOf(tray.menu()), chinese);

    localeNotifier().setValue(QString());
    EXPECT_EQ(labelsOf(tray.menu()), system);
    localeNotifier().setValue("zh");
    EXPECT_EQ(labelsOf(tray.menu()), chinese);
    // The icon must still point to the menu the tray reports after the language changes; otherwise
    // a click would open an outdated one.
    ASSERT_EQ(tray.trayIcon()->contextMenu(), tray.menu());
    localeNotifier().setValue("en");
    EXPECT_EQ(labelsOf(tray.menu()), english);
    localeNotifier().setValue(QString());  // follow the system again
    EXPECT_EQ(labelsOf(tray.menu()), system);
    for (const QAction* action : tray.menu()->actions())
        EXPECT_EQ(action->isEnabled(), !action->isSeparator()) << action->text().toStdString();

    QStringList ran;
    TrayActions& actions = trayActions();
    actions.showWindow = [&] { ran << "show"; };
    actions.skipToPrevious = [&] { ran << "previous"; };
    actions.togglePlay = [&] { ran << "toggle"; };
    actions.skipToNext = [&] { ran << "next"; };
    actions.exitApp = [&] { ran << "exit"; };
    // Separators are skipped, so the seven entries give five calls, in menu order.
    for (QAction* action : tray.menu()->actions()) {
        if (!action->isSeparator())
            action->trigger();
    }
    EXPECT_EQ(ran, QStringList({"show", "previous", "toggle", "next", "exit"}));

    ran.clear();
    // The signal is emitted by hand in place of a real click. Of the three events here only the
    // first may run an action: a context click and an unknown key must be ignored.
    emit tray.trayIcon()->activated(QSystemTrayIcon::Trigger);
    emit tray.trayIcon()->activated(QSystemTrayIcon::Context);  // opens the menu, nothing more
    tray.listener()->onTrayMenuItemClick({"unknown", "normal", "?", true});
    EXPECT_EQ(ran, QStringList({"show"}));

    // An empty slot (no playback engine yet) does nothing.
    actions.togglePlay = nullptr;
    // Calling an empty std::function throws, so the listener has to test the slot before using it.
    tray.listener()->onTrayMenuItemClick({"togglePlay", "normal", "Play/Pause", true});
    EXPECT_EQ(ran, QStringList({"show"}));
    // The recorders refer to locals of this test, so they must not stay in the global slots after
    // it returns.
    actions = {};
}

}  // namespace
