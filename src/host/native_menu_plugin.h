#pragma once
// The host side of the native context menu: serves "showNativeMenu" on the channel
// "com.orvane.menu" with a QMenu at the pointer and reports the chosen entry back.

#include "host_api.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <memory>

class QMenu;
class QWindow;

namespace vestrel {

class PluginRegistrar;

class NativeMenuPlugin : public QObject {
    Q_OBJECT
public:
    // Entry icons are drawn at this size, in device-independent pixels.
    static constexpr int kIconSize = 18;

    NativeMenuPlugin(std::shared_ptr<MethodChannel> channel, QWindow* parentWindow);
    ~NativeMenuPlugin() override;

    // Creates the menu channel and publishes the plug-in.
    static void registerWith(PluginRegistrar& registrar);

    // The item list of a "showNativeMenu" argument: {"items": [map, ...]}; anything else,
    // or a list holding something other than maps, is the empty list.
    static QVariantList itemsOf(const QVariant& arguments);

    // Pops up a menu of `items` at the pointer and calls `reply` with null once it has
    // closed. A menu still open is closed (and answered) first: one menu at a time, so
    // a reported choice always belongs to the menu App asked for last.
    void showNativeMenu(const QVariantList& items, MethodChannel::Reply reply);

    // The menu on screen, if any.
    QMenu* openMenu() const;

private:
    void handleCall(const QString& method, const QVariant& arguments, MethodChannel::Reply reply);
    void menuItemClicked(int tag);
    void finishOpenMenu();

    std::shared_ptr<MethodChannel> m_channel;
    QPointer<QWindow> m_parentWindow;
    QPointer<QMenu> m_menu;
    MethodChannel::Reply m_reply;
    quint64 m_menuSerial = 0;
};

}  // namespace vestrel
