/*
 * Serves the menu channel with one QMenu at a time. A call arrives in handleCall, showNativeMenu
 * builds the menu and keeps the reply, and a click sends the entry's index to App. The answer
 * waits until the menu has hidden. finishOpenMenu takes the menu and the reply back out of the
 * members and is the one place that answers a kept reply.
 */
#include "native_menu_plugin.h"

#include "plugin_registry.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPixmap>
#include <QProxyStyle>
#include <QQuickView>
#include <QWindow>

namespace vestrel {

namespace {

// QMenu takes its icon size from the style's small-icon metric, so overriding that one value is
// enough; other metrics come from the base style.
class MenuIconStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_SmallIconSize)
            return NativeMenuPlugin::kIconSize;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// One style for every menu, never destroyed: a menu deleted later still uses it.
QStyle* menuIconStyle() {
    static QStyle* style = new MenuIconStyle();
    return style;
}

}  // namespace

NativeMenuPlugin::NativeMenuPlugin(std::shared_ptr<MethodChannel> channel, QWindow* parentWindow)
    : m_channel(std::move(channel)), m_parentWindow(parentWindow) {
    m_channel->setMethodCallHandler(MethodChannel::Side::Host,
                                    [this](const QString& method, const QVariant& arguments,
                                           MethodChannel::Reply reply) { handleCall(method, arguments, reply); });
}

NativeMenuPlugin::~NativeMenuPlugin() {
    // The channel is shared and can outlive this object, while the handler holds `this`, so it has
    // to be removed here.
    m_channel->setMethodCallHandler(MethodChannel::Side::Host, {});
    finishOpenMenu();
}

void NativeMenuPlugin::registerWith(PluginRegistrar& registrar) {
    registrar.publish(
        new NativeMenuPlugin(registrar.channel(QString::fromLatin1(kMenuChannel)), registrar.mainWindow()));
}

QVariantList NativeMenuPlugin::itemsOf(const QVariant& arguments) {
    if (arguments.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariant items = arguments.toMap().value(QStringLiteral("items"));
    if (items.typeId() != QMetaType::QVariantList)
        return {};
    const QVariantList list = items.toList();
    for (const QVariant& item : list) {
        // One entry that is not a map rejects the whole list: leaving out just that entry would
        // shift the positions reported to App.
        if (item.typeId() != QMetaType::QVariantMap)
            return {};
    }
    return list;
}

void NativeMenuPlugin::handleCall(const QString& method, const QVariant& arguments, MethodChannel::Reply reply) {
    if (method == QLatin1String(kShowNativeMenu))
        showNativeMenu(itemsOf(arguments), std::move(reply));
    else
        reply(MethodChannel::notImplemented());
}

void NativeMenuPlugin::showNativeMenu(const QVariantList& items, MethodChannel::Reply reply) {
    // Must come before m_reply is overwritten below, or the previous caller would never get its
    // answer.
    finishOpenMenu();
    auto* menu = new QMenu();
    menu->setStyle(menuIconStyle());
    for (int i = 0; i < items.size(); ++i) {
        const QVariantMap item = items[i].toMap();
        const QVariant divider = item.value(QStringLiteral("isDivider"));
        // A separator still uses up an index: in Play, divider, Quit, choosing Quit reports 2.
        if (divider.typeId() == QMetaType::Bool && divider.toBool()) {
            menu->addSeparator();
            continue;
        }
        const QVariant text = item.value(QStringLiteral("text"));
        QString title = text.typeId() == QMetaType::QString ? text.toString() : QString();
        // No mnemonics: a "&" in a title is shown as it is.
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = menu->addAction(title);
        const QVariant iconBytes = item.value(QStringLiteral("iconBytes"));
        QPixmap icon;
        if (iconBytes.typeId() == QMetaType::QByteArray && icon.loadFromData(iconBytes.toByteArray()))
            action->setIcon(QIcon(icon));
        action->setData(i);
        connect(action, &QAction::triggered, this, [this, i] { menuItemClicked(i); });
    }
    m_menu = menu;
    m_reply = std::move(reply);
    const quint64 serial = ++m_menuSerial;
    // The choice is reported while the menu hides; the answer follows once that is done.
    connect(menu, &QMenu::aboutToHide, this, [this, serial] {
        QMetaObject::invokeMethod(
            this,
            [this, serial] {
                // A newer menu may have opened before this queued call runs. Menu 1 then carries
                // serial 1 while m_menuSerial is 2, and the new menu is left open.
                if (serial == m_menuSerial)
                    finishOpenMenu();
            },
            Qt::QueuedConnection);
    });
    if (m_parentWindow) {
        // winId() creates the native window now; until then windowHandle() is null and no
        // transient parent could be set before the popup.
        menu->winId();
        if (QWindow* handle = menu->windowHandle())
            handle->setTransientParent(m_parentWindow);
    }
    menu->popup(QCursor::pos());
}

QMenu* NativeMenuPlugin::openMenu() const { return m_menu.data(); }

void NativeMenuPlugin::menuItemClicked(int tag) {
    m_channel->invokeMethod(MethodChannel::Side::Host, QString::fromLatin1(kOnMenuItemSelected), tag);
}

void NativeMenuPlugin::finishOpenMenu() {
    QMenu* menu = m_menu.data();
    m_menu.clear();
    // Emptying both members before anything else runs means the reply is given once, even if it
    // leads back here or opens another menu.
    MethodChannel::Reply reply = std::exchange(m_reply, {});
    if (menu) {
        // Without this, hide() would emit aboutToHide and queue another finish.
        menu->disconnect(this);
        menu->hide();
        menu->deleteLater();
    }
    if (reply)
        reply(QVariant());
}

}  // namespace vestrel
