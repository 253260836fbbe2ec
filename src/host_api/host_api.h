#pragma once
// The seam between the host executable and the App library. Both sides include this
// header; nothing in it needs moc or a compiled unit, so neither side owns its code.

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QObject;
class QQmlEngine;
class QQuickView;

namespace vestrel {

// Raised whenever the layout of HostContext changes.
inline constexpr int kHostApiVersion = 2;

// The exported symbol of App that the host calls once its window and engine exist.
inline constexpr const char* kAppEntrySymbol = "vestrel_app_main";

// The native context menu: App sends "showNativeMenu" with {"items": [{"text",
// "isDivider", "iconBytes"}, ...]}; the host answers null once the menu has closed, and
// before that reports a chosen entry with "onMenuItemSelected" and the entry's position
// in "items" (separators counted).
inline constexpr const char* kMenuChannel = "com.orvane.menu";
inline constexpr const char* kShowNativeMenu = "showNativeMenu";
inline constexpr const char* kOnMenuItemSelected = "onMenuItemSelected";

// A named, bidirectional message channel between App and the host. Each side installs
// a handler for the calls it serves and invokes the other side's handler. Calls and
// replies are delivered on the UI thread; a side with no handler, or a handler that does
// not serve the method, answers notImplemented().
class MethodChannel {
public:
    using Reply = std::function<void(const QVariant& result)>;
    using Handler = std::function<void(const QString& method, const QVariant& arguments, Reply reply)>;
    enum class Side { Host, App };

    explicit MethodChannel(QString name) : m_name(std::move(name)) {}

    // The answer to a method the receiving side does not serve.
    static QVariant notImplemented() { return QStringLiteral("not implemented"); }
    static bool isNotImplemented(const QVariant& result) {
        return result.typeId() == QMetaType::QString && result.toString() == notImplemented().toString();
    }

    const QString& name() const { return m_name; }

    // Installs the handler of calls that arrive at `side`.
    void setMethodCallHandler(Side side, Handler handler) {
        (side == Side::Host ? m_hostHandler : m_appHandler) = std::move(handler);
    }

    // Sends a call from `from` to the other side. `reply` receives the answer, or the
    // text "not implemented" when the other side serves no such call.
    void invokeMethod(Side from, const QString& method, const QVariant& arguments, Reply reply = {}) const {
        const Handler& target = from == Side::App ? m_hostHandler : m_appHandler;
        if (!target) {
            if (reply)
                reply(notImplemented());
            return;
        }
        target(method, arguments, reply ? reply : Reply([](const QVariant&) {}));
    }

private:
    QString m_name;
    Handler m_hostHandler;
    Handler m_appHandler;
};

// How the host's process and window behave, for App to call.
class HostApplication {
public:
    virtual ~HostApplication() = default;
    // Brings the main window back when no window of the program is visible (hidden,
    // closed or minimised) and activates it; does nothing while one is visible. The tray
    // and a second instance handing over call it. Always true.
    virtual bool applicationShouldHandleReopen() = 0;
};

// What the host hands to App's entry point. The host keeps ownership of everything here.
struct HostContext {
    int apiVersion = kHostApiVersion;
    QQuickView* mainWindow = nullptr;  // frameless main window with its own QML engine
    QQmlEngine* engine = nullptr;      // the window's engine
    // The host keeps the process running when the last window closes; App quits itself.
    HostApplication* application = nullptr;
    // Native plug-ins registered by the host before App starts, by name.
    QHash<QString, QObject*> plugins;
    // Channels by name, created by the host before App starts.
    QHash<QString, std::shared_ptr<MethodChannel>> channels;
};

// Signature of App's entry point: returns 0 when the user interface is up.
using AppEntryPoint = int (*)(HostContext* context);

}  // namespace vestrel
