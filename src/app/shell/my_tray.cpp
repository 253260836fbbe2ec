/*
 * Puts an icon with a translated menu into the system tray and turns clicks into calls of the
 * callbacks held by trayActions(). _setupTray does its work once and builds a first menu in the
 * system's language; after that, each change of localeNotifier() replaces the whole menu through
 * followLocale. A click goes from the Qt signal to MyTrayListener, which picks the callback by the
 * entry's key at that moment, so callbacks may be filled in after the tray exists.
 */
#include "shell/my_tray.h"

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
    QPixmap shape(MyTray::kIconAsset);
    if (shape.isNull())
        return {};
    QPainter painter(&shape);
    // SourceIn keeps the alpha already in the pixmap and takes the colour from the fill. In the
    // default mode the rectangle would cover everything and leave a plain grey square.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(shape.rect(), QColor(0xFF8A8A8A));
    painter.end();
    // Makes the icon kIconSize logical pixels wide whatever the asset's width: a 64-pixel asset at
    // a size of 16 would get the ratio 4.
    shape.setDevicePixelRatio(qreal(shape.width()) / MyTray::kIconSize);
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

void MyTrayListener::onTrayIconMouseDown() { run(trayActions().showWindow); }

void MyTrayListener::onTrayMenuItemClick(const TrayMenuEntry& entry) {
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

MyTray::MyTray() = default;

// The menu has no parent and the tray icon does not take ownership of it, so it is freed here.
MyTray::~MyTray() { delete m_menu; }

MyTray& MyTray::instance() {
    static auto* tray = new MyTray();
    return *tray;
}

QList<TrayMenuEntry> MyTray::menuEntries(const AppLocalizations& l) {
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

const AppLocalizations& MyTray::localizationsFor(const QString& locale) {
    try {
        return lookupAppLocalizations(locale);
    } catch (const UnsupportedLocaleError&) {
        return AppLocalizations::english();
    }
}

void MyTray::_setupTray() {
    if (m_setUp)
        return;
    m_setUp = true;
    m_icon = new QSystemTrayIcon(this);
    m_icon->setIcon(trayIconImage());
    m_icon->setToolTip(kTooltip);
    // The user's language is not loaded yet at this point of start-up.
    _setTrayMemu(QLocale::system().name());
    connect(&localeNotifier(), &ValueNotifier::changed, this, &MyTray::followLocale);
    m_listener = std::make_unique<MyTrayListener>();
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other reasons, such as the context click that opens the menu, must not bring up the
        // window.
        if (reason == QSystemTrayIcon::Trigger)
            m_listener->onTrayIconMouseDown();
    });
    m_icon->show();
}

void MyTray::followLocale() {
    const QString chosen = localeNotifier().value();
    _setTrayMemu(chosen.isEmpty() ? QLocale::system().name() : chosen);
}

void MyTray::_setTrayMemu(const QString& locale) {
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
        // The entry is captured by value because the next language change replaces m_entries. The
        // listener is tested at click time, as the first menu is built before it exists.
        connect(action, &QAction::triggered, this, [this, entry] {
            if (m_listener)
                m_listener->onTrayMenuItemClick(entry);
        });
    }
    // The icon gets the new menu before the old one is given up, so it is not left pointing at a
    // deleted menu.
    if (m_icon)
        m_icon->setContextMenu(menu);
    if (m_menu)
        m_menu->deleteLater();
    m_menu = menu;
}

bool MyTray::canShowWindow() const {
    return m_icon && m_icon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

}  // namespace vestrel
