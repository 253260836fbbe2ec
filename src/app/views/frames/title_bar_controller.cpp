/*
 * Decides which buttons a page's title bar holds and runs the actions behind them. pageOf() turns
 * a layer kind into a TitleBarPage, controls() combines it with the window state into an ordered
 * list of names, and rowButtons() keeps the names found in kRowButtons, the table that also gives
 * their icons and actions. A click comes back by name to press(), which acts through the main
 * window or the services. QML holds the page as a map between these calls, so the two map helpers
 * must agree on their keys.
 */
#include "views/frames/title_bar_controller.h"

#include "settings/view_state.h"
#include "shell/layer.h"
#include "shell/layers_manager.h"
#include "shell/main_window.h"
#include "shell/window_values.h"
#include "views/view_mode_switch.h"

#include <QJSEngine>

namespace vestrel {

namespace {

// Missing keys fall back to the defaults of TitleBarPage: isMainPage reads as true, the flags as
// false and the hint as empty. The explicit true is needed because an absent value would otherwise
// convert to false.
TitleBarPage pageFromMap(const QVariantMap& map) {
    TitleBarPage page;
    page.isMainPage = map.value(QStringLiteral("isMainPage"), true).toBool();
    page.hintTextKey = map.value(QStringLiteral("hintTextKey")).toString();
    page.hasBack = map.value(QStringLiteral("hasBack")).toBool();
    page.hasScrollTop = map.value(QStringLiteral("hasScrollTop")).toBool();
    page.hasLocate = map.value(QStringLiteral("hasLocate")).toBool();
    return page;
}

QVariantMap mapFromPage(const TitleBarPage& page) {
    return {{QStringLiteral("isMainPage"), page.isMainPage},
            {QStringLiteral("hintTextKey"), page.hintTextKey},
            {QStringLiteral("hasBack"), page.hasBack},
            {QStringLiteral("hasScrollTop"), page.hasScrollTop},
            {QStringLiteral("hasLocate"), page.hasLocate}};
}

// `name` is the link to controls(): a name listed there without an entry in the table drops out of
// the right row and has no icon or action. Two names may share one action, as "maximize" and
// "unmaximize" do, differing only in their icon.
struct RowButton {
    const char* name;
    const char* icon;
    TitleBarController::Action action;
};

// The right row's buttons.
constexpr RowButton kRowButtons[] = {
    {"scrollTop", "vertical_align_top", TitleBarController::Action::scrollTop},
    {"locate", "my_location", TitleBarController::Action::locate},
    {"settings", "settings", TitleBarController::Action::openSettings},
    {"bigPicture", "sports_esports", TitleBarController::Action::bigPicture},
    {"mini", "picture_in_picture_alt", TitleBarController::Action::mini},
    {"minimize", "remove", TitleBarController::Action::minimize},
    {"maximize", "crop_square", TitleBarController::Action::toggleMaximize},
    {"unmaximize", "filter_none", TitleBarController::Action::toggleMaximize},
    {"closeWindow", "close", TitleBarController::Action::closeWindow},
};

// The result points into the constant table, so it stays valid for the life of the program. Null
// means the control is not one of the right row.
const RowButton* rowButtonOf(const QString& control) {
    for (const RowButton& button : kRowButtons) {
        if (control == QLatin1String(button.name))
            return &button;
    }
    return nullptr;
}

}  // namespace

TitleBarController& TitleBarController::instance() {
    // Made on the first call and never deleted, so no destructor runs at exit and the reference
    // stays valid.
    static auto* logic = new TitleBarController();
    return *logic;
}

TitleBarController* TitleBarController::create(QQmlEngine* engine, QJSEngine*) {
    // An engine without services leaves the pointer alone, so what useServices() set before
    // survives.
    if (Services* services = Services::of(engine))
        instance().m_services = services;
    // The engine takes ownership of what a singleton's create function returns unless told
    // otherwise; it would then delete the object that instance() still hands out.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void TitleBarController::useServices(Services& services) { m_services = &services; }

Services* TitleBarController::services() const {
    // The QPointer clears itself when its services are destroyed, and the lookup without an engine
    // takes over. That can give null too, which is why the actions test the result.
    return m_services ? m_services.data() : Services::of(static_cast<const QQmlEngine*>(nullptr));
}

// The kind arrives as an int because the header only declares Layer and cannot name its nested
// enum.
TitleBarPage TitleBarController::pageOf(int kind, bool isRootLayer) {
    using K = Layer::Kind;
    const auto bar = [](const char* hint, bool back, bool scrollTop, bool locate) {
        TitleBarPage page;
        page.hintTextKey = QString::fromLatin1(hint);
        page.hasBack = back;
        page.hasScrollTop = scrollTop;
        page.hasLocate = locate;
        return page;
    };
    switch (K(kind)) {
        case K::songs:
        case K::recently:
        case K::frequently:
        case K::singlePlaylist:
        case K::singleAlbum:
        case K::singleArtist:
        case K::singleFolder:
            // An album opened as a detail page gets a back button; the same kind as a root layer
            // does not.
            return bar("searchSongs", !isRootLayer, true, true);
        case K::home:
            return bar("albumsSongsPlaylists", false, false, false);
        case K::artists:
            return bar("searchArtists", false, true, false);
        case K::albums:
            return bar("searchAlbums", false, true, false);
        case K::playlists:
            return bar("searchPlaylists", false, true, false);
        case K::folders:
        case K::settings:
            return bar("", false, false, false);
        case K::about:
            return bar("", true, false, false);
        case K::license:
            return bar("searchLicenses", true, false, false);
        case K::fontPicker:
            return bar("searchFonts", true, true, false);
    }
    // Reached by a kind without a case: a main page with no search field, back, scroll-to-top or
    // locate.
    return TitleBarPage{};
}

// The order of the appends is the order in the bar. The songs root page in a normal window gives
// back, search, scrollTop, locate, settings, bigPicture, mini, minimize, maximize, closeWindow.
QStringList TitleBarController::controls(const TitleBarPage& page, const TitleBarWindow& window) {
    QStringList names;
    if (page.isMainPage)
        names << QStringLiteral("back");
    else if (!window.fullScreen || window.bigPicture)
        names << QStringLiteral("close");
    if (!page.hintTextKey.isEmpty())
        names << QStringLiteral("search");
    // The lyrics page in full screen, outside big picture, is left with this one control: "close"
    // is skipped above and the window buttons below.
    if (!page.isMainPage && !window.maximized)
        names << QStringLiteral("fullScreen");
    if (page.hasScrollTop)
        names << QStringLiteral("scrollTop");
    if (page.hasLocate)
        names << QStringLiteral("locate");
    if (page.isMainPage)
        names << QStringLiteral("settings") << QStringLiteral("bigPicture");
    if (!window.fullScreen) {
        if (page.isMainPage && !window.maximized)
            names << QStringLiteral("mini");
        names << QStringLiteral("minimize")
              << (window.maximized ? QStringLiteral("unmaximize") : QStringLiteral("maximize"))
              << QStringLiteral("closeWindow");
    }
    return names;
}

// Membership in the table decides, and the order of the input is kept: back, search, locate,
// minimize becomes locate, minimize.
QStringList TitleBarController::rowButtons(const QStringList& controls) {
    QStringList row;
    for (const QString& control : controls) {
        if (rowButtonOf(control))
            row << control;
    }
    return row;
}

QString TitleBarController::iconOf(const QString& control) {
    const RowButton* button = rowButtonOf(control);
    return button ? QString::fromLatin1(button->icon) : QString();
}

TitleBarController::Action TitleBarController::actionOf(const QString& control) {
    const RowButton* button = rowButtonOf(control);
    return button ? button->action : Action::none;
}

QVariantList TitleBarController::rowButtonsFor(const QStringList& controls) const {
    QVariantList row;
    // Filtering first means each map made here has an icon.
    for (const QString& control : rowButtons(controls))
        row << QVariantMap{{QStringLiteral("name"), control}, {QStringLiteral("icon"), iconOf(control)}};
    return row;
}

TitleBarController::Action TitleBarController::press(const QString& control) {
    const Action action = actionOf(control);
    // There is no default case, so a new action needs its own case here or a press would run
    // nothing. The action is returned even when nothing ran, which is how the bar learns that
    // scrollTop or locate is its own to do.
    switch (action) {
        case Action::none:
        case Action::scrollTop:
        case Action::locate:
            break;
        case Action::openSettings:
            openSettings();
            break;
        case Action::bigPicture:
            switchToBigPicture();
            break;
        case Action::mini:
            switchToMiniMode();
            break;
        case Action::minimize:
            MainWindow::instance().minimize();
            break;
        case Action::toggleMaximize:
            MainWindow::instance().toggleMaximize();
            break;
        case Action::closeWindow:
            MainWindow::instance().close();
            break;
    }
    return action;
}

QVariantMap TitleBarController::page(Layer* layer) const {
    if (!layer)
        return mapFromPage(TitleBarPage{});
    return mapFromPage(pageOf(int(layer->kind()), layer->isRootLayer()));
}

QVariantMap TitleBarController::lyricsPageConfig() const { return mapFromPage(lyricsPage()); }

// The caller passes maximized and fullScreen, while the big picture mode is read from its notifier
// at the moment of the call.
QStringList TitleBarController::controlsFor(const QVariantMap& page, bool maximized, bool fullScreen) const {
    return controls(pageFromMap(page),
                    TitleBarWindow{.maximized = maximized,
                                   .fullScreen = fullScreen,
                                   .bigPicture = viewModeNotifier().value() == ViewMode::bigPicture});
}

void TitleBarController::openSettings() {
    if (Services* services = this->services())
        services->layers().switchRootLayer(QStringLiteral("settings"));
}

void TitleBarController::switchToMiniMode() {
    if (Services* services = this->services())
        vestrel::switchToMiniMode(*services);
}

void TitleBarController::switchToBigPicture() {
    if (Services* services = this->services())
        vestrel::switchToBigPicture(*services);
}

void TitleBarController::doubleTapped() {
    if (isFullScreenNotifier().value())
        return;
    MainWindow::instance().toggleMaximize();
}

}  // namespace vestrel
