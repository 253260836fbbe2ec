#pragma once
// Right-click menus of the desktop layout are drawn by the host as the system's own
// pop-up menus. App describes a menu as a list of entries, sends it over the channel
// "com.orvane.menu" and runs the chosen entry's action when the host reports the choice.
// Entry icons are rendered here into PNG bytes, because the host draws only what it is
// sent.

#include "host_api.h"
#include "shell/icon_glyph.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace vestrel {

// One entry of a menu; a divider has no text and no action.
struct MenuItem {
    std::optional<IconGlyph> icon = {};
    std::optional<QString> text = {};
    std::function<void()> onTap = {};
    bool isDivider = false;

    static MenuItem divider() { return {std::nullopt, std::nullopt, {}, true}; }
};

class NativeMenu {
public:
    // Icons are laid out at this font size, in logical pixels.
    static constexpr int kIconFontSize = 96;

    // The host's end of the menu channel; none (the default) shows no menus.
    static void setChannel(std::shared_ptr<MethodChannel> channel);

    // Shows `items` and completes once the host has closed the menu. A chosen entry's
    // action runs before that. A choice is taken only while this is the one menu waiting
    // for the host, and only once: a choice that may belong to an older menu, a position
    // outside the list or of a divider, and a second choice are ignored.
    static QCoro::Task<> show(QList<MenuItem> items);

    // The message of one entry: exactly "text", "isDivider" and "iconBytes".
    static QVariantMap toMessage(const MenuItem& item);

    // Renders the icons the menus use into the icon map, one after the other. An icon
    // whose font is not installed is left out; its entries show no icon.
    static QCoro::Task<> initIcons();
    static QList<IconGlyph> menuIcons();

    // Renders `glyph` black on transparent and keeps it as PNG in the icon map; false
    // when its font or the character is missing.
    static bool iconToPng(const IconGlyph& glyph);

    // The rendered icons by glyph, for the whole process; never cleared.
    static const QHash<IconGlyph, QByteArray>& iconMap();
};

}  // namespace vestrel
