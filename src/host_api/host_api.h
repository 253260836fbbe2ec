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
inline constexpr int kHostApiVersion = 1;

// The exported symbol of App that the host calls once its window and engine exist.
inline constexpr const char* kAppEntrySymbol = "vestrel_app_main";

// A named, bidirectional message channel between App and the host. Each side installs
// a handler for the calls it serves and invokes the other side's handler. Calls and
// replies are delivered on the UI thread; a side with no handler answers "not implemented".
class MethodChannel {
public:
    using Reply = std::function<void(const QVariant& result)>;
    using Handler = std::function<void(const QString& method, const QVariant& arguments, Reply reply)>;
    enum class Side { Host, App };

    explicit MethodChannel(QString name) : m_name(std::move(name)) {}

    const QString& name() const { return m_name; }

    // Installs the handler of calls that arrive at `side`.
    void setMethodCallHandler(Side side, Handler handler) {
        (side == Side::Host ? m_hostHandler : m_appHandler) = std::move(handler);
    }

    // Sends a call from `from` to the other side. `reply` receives the answer, or the
    // text "not implemented" when the other side serves no such call.
    void invokeMethod(Side from, const QString& method, const QVariant& arguments,
                      Reply reply = {}) const {
        const Handler& target = from == Side::App ? m_hostHandler : m_appHandler;
        if (!target) {
            if (reply)
                reply(QStringLiteral("not implemented"));
            return;
        }
        target(method, arguments, reply ? reply : Reply([](const QVariant&) {}));
    }

private:
    QString m_name;
    Handler m_hostHandler;
    Handler m_appHandler;
};

// What the host hands to App's entry point. The host keeps ownership of everything here.
struct HostContext {
    int apiVersion = kHostApiVersion;
    QQuickView* mainWindow = nullptr;  // frameless main window with its own QML engine
    QQmlEngine* engine = nullptr;      // the window's engine
    // Native plug-ins registered by the host, by name (window controller, tray, ...).
    QHash<QString, QObject*> plugins;
    // Channels by name, created by the host before App starts.
    QHash<QString, std::shared_ptr<MethodChannel>> channels;
};

// Signature of App's entry point: returns 0 when the user interface is up.
using AppEntryPoint = int (*)(HostContext* context);

}  // namespace vestrel
