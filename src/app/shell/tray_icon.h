#pragma once
// The program's icon in the desktop's tray, with a small menu that brings the hidden
// window back, steers playback and ends the program; clicking the icon shows the window.
// Its texts follow the chosen language (or the system's when none is chosen).
//
// The tray needs a StatusNotifier host on the desktop; without one the icon is not shown,
// `canShowWindow` is false and closing the window minimises it instead of hiding it.

#include "core/app_localizations.h"

#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QSystemTrayIcon;

namespace vestrel {

// What the entries do. Start-up fills the slots; an empty slot does nothing. The playback
// slots end up in the engine's operations of the same name (with an empty queue
// "togglePlay" does nothing there).
struct TrayActions {
    std::function<void()> showWindow;
    std::function<void()> skipToPrevious;
    std::function<void()> togglePlay;
    std::function<void()> skipToNext;
    std::function<void()> exitApp;
};
TrayActions& trayActions();

// One entry of the menu: its key, "normal" or "separator", its label, and whether it can
// be chosen (separators cannot).
struct TrayMenuEntry {
    QString key;
    QString type;
    QString label;
    bool enabled = true;

    bool operator==(const TrayMenuEntry&) const = default;
};

// Answers the icon's and the menu's events; it holds no state.
class TrayEventHandler {
public:
    // The icon was clicked: shows the main window.
    void onTrayIconMouseDown();
    // Runs the entry's action by its key ("show", "exit", "skipToPrevious", "togglePlay",
    // "skipToNext"); any other key does nothing.
    void onTrayMenuItemClick(const TrayMenuEntry& entry);
};

class TrayIcon : public QObject {
    Q_OBJECT

public:
    static inline const QString kIconAsset = QStringLiteral(":/assets/mac_tray.png");
    static inline const QString kTooltip = QStringLiteral("Vestrel");
    // The icon's edge in device-independent pixels.
    static constexpr int kIconSize = 18;

    static TrayIcon& instance();
    ~TrayIcon() override;

    // The seven entries of the menu in the language of `localizations`.
    static QList<TrayMenuEntry> menuEntries(const AppLocalizations& localizations);
    // The table the menu uses for `locale` ("en", "zh_CN", ...): English for a language
    // the table does not have.
    static const AppLocalizations& localizationsFor(const QString& locale);

    // Sets the icon, the tooltip and the menu in the system's language, follows
    // `localeNotifier` from then on, registers the listener and shows the icon. Once.
    void setUpTray();
    // Builds the whole menu for `locale` and replaces the previous one.
    void setTrayMenu(const QString& locale);

    QSystemTrayIcon* trayIcon() const { return m_icon; }
    QMenu* menu() const { return m_menu; }
    // The entries of the current menu, in order.
    const QList<TrayMenuEntry>& entries() const { return m_entries; }
    TrayEventHandler* listener() const { return m_listener.get(); }

    // True when the desktop shows the icon, so that a hidden window can be brought back.
    bool canShowWindow() const;

private:
    TrayIcon();
    void followLocale();

    QSystemTrayIcon* m_icon = nullptr;
    QPointer<QMenu> m_menu;
    QList<TrayMenuEntry> m_entries;
    std::unique_ptr<TrayEventHandler> m_listener;
    bool m_setUp = false;
};

}  // namespace vestrel
