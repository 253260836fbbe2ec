/*
 * Sends menus to the host over a method channel, suspends the caller until the host replies, and
 * runs the chosen entry's action. Two messages come back for a menu: a selection, which goes
 * through handleHostCall to choose, and the reply to the call made in show, which goes to
 * menuAnswered and resumes the coroutine. The selection has to come first, since menuAnswered
 * takes the menu off the list that choose reads. toMessage takes icons from the map that initIcons
 * fills, so a menu sent before that carries none.
 */
#include "shell/native_menu.h"

#include "core/logger.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <coroutine>
#include <exception>
#include <list>
#include <optional>

namespace vestrel {

namespace {

// A menu sent to the host and not yet answered.
struct WaitingMenu {
    QList<MenuItem> items;
    bool chosen = false;
    bool closed = false;
    // Null until show suspends; menuAnswered tells by it whether there is a coroutine to resume.
    std::coroutine_handle<> waiter;
};

struct State {
    std::shared_ptr<MethodChannel> channel;
    std::list<std::shared_ptr<WaitingMenu>> waiting;  // oldest first
    QHash<IconGlyph, QByteArray> icons;
};

State& state() {
    static State s;
    return s;
}

// Completes when the host has answered the menu.
struct MenuClosed {
    std::shared_ptr<WaitingMenu> menu;

    // The reply may arrive while show is still inside invokeMethod. Then the menu is already
    // closed here and the coroutine goes on without suspending, as nothing would resume it later.
    bool await_ready() const noexcept { return menu->closed; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { menu->waiter = handle; }
    void await_resume() const noexcept {}
};

// The type is checked before converting because QVariant would also turn the string "2" into the
// number 2.
bool isInteger(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return true;
        default:
            return false;
    }
}

void choose(const QVariant& position) {
    State& s = state();
    // While several menus wait for their answers the choice could be an older menu's;
    // running an entry of the newest one then might do what the user never asked for.
    if (s.waiting.size() != 1) {
        logger().output(QStringLiteral("[NativeMenu] Ignored a choice while %1 menus were open").arg(s.waiting.size()));
        return;
    }
    // This share keeps the menu and its entries alive even if the action leads to its removal from
    // the list.
    const std::shared_ptr<WaitingMenu> menu = s.waiting.front();
    const qint64 index = isInteger(position) ? position.toLongLong() : -1;
    // The range is tested before the entry is read: with three entries 0 to 2 pass, while 3, or
    // the -1 given to a non-integer, stops before items[index].
    if (menu->chosen || index < 0 || index >= menu->items.size() || menu->items[index].isDivider) {
        logger().output(QStringLiteral("[NativeMenu] Ignored the choice %1").arg(position.toString()));
        return;
    }
    // Set before the action runs, so a second choice that arrives during the action is refused.
    menu->chosen = true;
    const std::function<void()> action = menu->items[index].onTap;
    if (!action)
        return;
    // A standard exception ends here, so handleHostCall still gets to send its reply to the host.
    try {
        action();
    } catch (const std::exception& e) {
        logger().output(QStringLiteral("[NativeMenu] A menu action failed: %1").arg(QString::fromUtf8(e.what())));
    }
}

void handleHostCall(const QString& method, const QVariant& arguments, const MethodChannel::Reply& reply) {
    if (method == QLatin1String(kOnMenuItemSelected))
        choose(arguments);
    reply(QVariant());
}

void menuAnswered(const std::shared_ptr<WaitingMenu>& menu) {
    // A repeated answer must stop here, because resuming the same coroutine handle twice is
    // undefined behaviour.
    if (menu->closed)
        return;
    menu->closed = true;
    state().waiting.remove(menu);
    if (!menu->waiter)
        return;
    // The awaiting code goes on from the event loop, not inside the host's call.
    const std::coroutine_handle<> waiter = menu->waiter;
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    else
        waiter.resume();
}

}  // namespace

void NativeMenu::setChannel(std::shared_ptr<MethodChannel> channel) { state().channel = std::move(channel); }

QVariantMap NativeMenu::toMessage(const MenuItem& item) {
    QVariant iconBytes;
    if (item.icon) {
        // An icon that was not rendered leaves iconBytes as a null value; the key is still part of
        // the message.
        const auto it = state().icons.constFind(*item.icon);
        if (it != state().icons.constEnd())
            iconBytes = *it;
    }
    return {
        {QStringLiteral("text"), item.text ? QVariant(*item.text) : QVariant()},
        {QStringLiteral("isDivider"), item.isDivider},
        {QStringLiteral("iconBytes"), iconBytes},
    };
}

QCoro::Task<> NativeMenu::show(QList<MenuItem> items) {
    // The local share keeps this channel alive while the menu is open, even if setChannel puts
    // another in its place.
    const std::shared_ptr<MethodChannel> channel = state().channel;
    if (!channel)
        co_return;
    QVariantList messages;
    messages.reserve(items.size());
    for (const MenuItem& item : items)
        messages.append(toMessage(item));

    auto menu = std::make_shared<WaitingMenu>();
    menu->items = std::move(items);
    // Listed before the call goes out, so a choice or a reply that comes during invokeMethod
    // already finds the menu.
    state().waiting.push_back(menu);
    channel->setMethodCallHandler(MethodChannel::Side::App, handleHostCall);
    const QVariantMap arguments{{QStringLiteral("items"), messages}};
    // The reply holds the menu weakly; the waiting list and the suspended coroutine are what keep
    // it alive.
    const std::weak_ptr<WaitingMenu> weak = menu;
    const MethodChannel::Reply reply = [weak](const QVariant&) {
        if (const auto answered = weak.lock())
            menuAnswered(answered);
    };
    channel->invokeMethod(MethodChannel::Side::App, QString::fromLatin1(kShowNativeMenu), arguments, reply);
    MenuClosed closed{menu};
    co_await closed;
}

QList<IconGlyph> NativeMenu::menuIcons() {
    using namespace icons;
    return {verticalAlignTopRounded(),
            playArrowRounded(),
            navigateNextRounded(),
            playlistAddRounded(),
            addRounded(),
            people(),
            albumRounded(),
            infoOutlineRounded(),
            editRounded(),
            deleteRounded(),
            closeRounded(),
            reorderRounded(),
            deleteIcon()};
}

QCoro::Task<> NativeMenu::initIcons() {
    for (const IconGlyph& glyph : menuIcons()) {
        if (!iconToPng(glyph)) {
            // The code point is padded to four hex digits, so 0x2b is logged as U+002b.
            logger().output(QStringLiteral("[NativeMenu] No icon U+%1 in the font \"%2\"")
                                .arg(static_cast<uint>(glyph.codePoint), 4, 16, QLatin1Char('0'))
                                .arg(glyph.fontFamily));
        }
    }
    co_return;
}

bool NativeMenu::iconToPng(const IconGlyph& glyph) {
    const auto installedFont = [](const QString& family) -> std::optional<QFont> {
        QFont font(family);
        font.setPixelSize(kIconFontSize);
        // Without the font, Qt would draw some other font's character in its place.
        if (QFontInfo(font).family().compare(family, Qt::CaseInsensitive) != 0)
            return std::nullopt;
        return font;
    };
    std::optional<QFont> found = installedFont(glyph.fontFamily);
    // The rounded Material family is not packaged everywhere; the plain one stands in.
    if (!found && glyph.fontFamily == icons::roundedFamily())
        found = installedFont(icons::materialFamily());
    if (!found)
        return false;
    const QFont& font = *found;
    const QFontMetricsF metrics(font);
    if (!metrics.inFontUcs4(glyph.codePoint))
        return false;
    const QString text = QString::fromUcs4(&glyph.codePoint, 1);
    // Rounded up so that no edge is cut off: an advance of 95.2 gives an image 96 pixels wide.
    const QSize size(static_cast<int>(std::ceil(metrics.horizontalAdvance(text))),
                     static_cast<int>(std::ceil(metrics.height())));
    // A character without width would give a null image, which a painter cannot draw on.
    if (size.isEmpty())
        return false;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The point given to drawText lies on the baseline, so moving down by the ascent puts the top
    // of the line at the image's upper edge.
    painter.drawText(QPointF(0, metrics.ascent()), text);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return false;
    // Stored under the glyph that was asked for, even if the plain family drew it, so toMessage
    // finds it by the entry's own icon.
    state().icons.insert(glyph, png);
    return true;
}

const QHash<IconGlyph, QByteArray>& NativeMenu::iconMap() { return state().icons; }

}  // namespace vestrel
