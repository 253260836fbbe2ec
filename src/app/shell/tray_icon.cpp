/*
 * Shows the tray icon with its menu and turns clicks into calls of the slots in `trayActions`.
 * `setUpTray` builds everything once, and `followLocale` rebuilds the menu whenever the chosen
 * language changes. Clicks go through `TrayEventHandler`, which finds the slot by the entry's key,
 * so the keys in `menuEntries` and in the handler must stay the same. An empty slot or an unknown
 * key does nothing.
 */
#include "shell/tray_icon.h"

#include "core/app_globals.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace vestrel {

namespace {

const QString kNormal = QStringLiteral("normal");
const QString kSeparator = QStringLiteral("separator");

// The asset is a template image: a black shape on transparency that the desktop would tint
// for its panel. Panels here may be light or dark, so the shape is drawn in a grey that
// reads on both.
QIcon trayIconImage() {
    QPixmap shape(TrayIcon::kIconAsset);
    if (shape.isNull())
        return {};
    QPainter painter(&shape);
    // SourceIn keeps the alpha of the shape and replaces its colour, so filling the whole
    // rectangle leaves the transparent parts transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(shape.rect(), QColor(0xFF8A8A8A));
    painter.end();
    // An image twice as wide as `kIconSize` gets a ratio of 2, so it is laid out at `kIconSize`
    // and keeps its finer pixels.
    shape.setDevicePixelRatio(qreal(shape.width()) / TrayIcon::kIconSize);
    return QIcon(shape);
}

void run(const std::function<void()>& action) {
    if (action)
        action();
}

}  // namespace

TrayActions& trayActions() {
    static TrayActions actions;
    return actions;
}

void TrayEventHandler::onTrayIconMouseDown() { run(trayActions().showWindow); }

void TrayEventHandler::onTrayMenuItemClick(const TrayMenuEntry& entry) {
    const TrayActions& actions = trayActions();
    if (entry.key == QLatin1String("show"))
        run(actions.showWindow);
    else if (entry.key == QLatin1String("exit"))
        run(actions.exitApp);
    else if (entry.key == QLatin1String("skipToPrevious"))
        run(actions.skipToPrevious);
    else if (entry.key == QLatin1String("togglePlay"))
        run(actions.togglePlay);
    else if (entry.key == QLatin1String("skipToNext"))
        run(actions.skipToNext);
}

TrayIcon::TrayIcon() = default;

// The menu has no parent and the tray icon does not take ownership of it, so it is deleted here.
TrayIcon::~TrayIcon() { delete m_menu; }

TrayIcon& TrayIcon::instance() {
    // Never deleted, so no tray object is torn down after the application object has gone.
    static auto* tray = new TrayIcon();
    return *tray;
}

QList<TrayMenuEntry> TrayIcon::menuEntries(const AppLocalizations& l) {
    const TrayMenuEntry separator{{}, kSeparator, {}, false};
    return {
        {QStringLiteral("show"), kNormal, l.showApp(), true},
        separator,
        {QStringLiteral("skipToPrevious"), kNormal, l.skipToPrevious(), true},
        {QStringLiteral("togglePlay"), kNormal, l.playPause(), true},
        {QStringLiteral("skipToNext"), kNormal, l.skipToNext(), true},
        separator,
        {QStringLiteral("exit"), kNormal, l.exit(), true},
    };
}

const AppLocalizations& TrayIcon::localizationsFor(const QString& locale) {
    try {
        return lookupAppLocalizations(locale);
    } catch (const UnsupportedLocaleError&) {
        return AppLocalizations::english();
    }
}

void TrayIcon::setUpTray() {
    // A second call would add another icon and connect the language change twice.
    if (m_setUp)
        return;
    m_setUp = true;
    m_icon = new QSystemTrayIcon(this);
    m_icon->setIcon(trayIconImage());
    m_icon->setToolTip(kTooltip);
    // Set up once the first frame is drawn: the settings are read, the chosen language known.
    followLocale();
    connect(&localeNotifier(), &ValueNotifier::changed, this, &TrayIcon::followLocale);
    // The menu built above looks up the handler when an entry is clicked, so it may be created
    // after the menu.
    m_listener = std::make_unique<TrayEventHandler>();
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other reasons, such as a double or middle click, are ignored.
        if (reason == QSystemTrayIcon::Trigger)
            m_listener->onTrayIconMouseDown();
    });
    m_icon->show();
}

void TrayIcon::followLocale() {
    const QString chosen = localeNotifier().value();
    // An empty choice means the system language; one without a translation ends up in English
    // through `localizationsFor`.
    setTrayMenu(chosen.isEmpty() ? QLocale::system().name() : chosen);
}

void TrayIcon::setTrayMenu(const QString& locale) {
    m_entries = menuEntries(localizationsFor(locale));
    auto* menu = new QMenu();
    for (const TrayMenuEntry& entry : m_entries) {
        if (entry.type == kSeparator) {
            menu->addSeparator()->setEnabled(false);
            continue;
        }
        QAction* action = menu->addAction(entry.label);
        action->setData(entry.key);
        action->setEnabled(entry.enabled);
        // The entry is captured by copy, since `m_entries` is replaced at the next language
        // change.
        connect(action, &QAction::triggered, this, [this, entry] {
            if (m_listener)
                m_listener->onTrayMenuItemClick(entry);
        });
    }
    if (m_icon)
        m_icon->setContextMenu(menu);
    // The old menu goes only after the icon has the new one, and through `deleteLater`, as it may
    // still be open or handling a click.
    if (m_menu)
        m_menu->deleteLater();
    m_menu = menu;
}

// False as long as there is no icon, and also when the desktop offers no tray although the icon
// was shown.
bool TrayIcon::canShowWindow() const {
    return m_icon && m_icon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

}  // namespace vestrel
