/*
 * Drives the settings page from one table of tiles, kTiles, which gives each key its icon,
 * control, action and dialog. A tap enters through activate, which looks the key up and then
 * starts work here, opens a detail page or signals the page to show a dialog. The switches work on
 * process-wide ValueNotifiers, and followSettings turns changes of the cache size, language and
 * themes into this object's signals. The longer actions are coroutines that ask for confirmation
 * first and can outlive the controller, so they fetch the services before they wait. Switching the
 * source and clearing the cache are refused while the library is busy.
 */
#include "views/settings/settings_list_controller.h"

#include "collections/library_loader.h"
#include "collections/playlist.h"
#include "core/app_globals.h"
#include "core/app_localizations.h"
#include "core/center_message.h"
#include "core/logger.h"
#include "core/path_utils.h"
#include "core/source_type.h"
#include "library/library.h"
#include "playback/playback_engine.h"
#include "settings/client_factories.h"
#include "settings/config.h"
#include "settings/playback_settings.h"
#include "settings/setting.h"
#include "settings/theme_state.h"
#include "settings/view_settings.h"
#include "shell/color_manager.h"
#include "shell/layers_manager.h"
#include "views/view_dialogs.h"

#include <QDir>
#include <QJSEngine>
#include <QPointer>
#include <QVariantMap>

#include <exception>

namespace vestrel {

namespace {

using Action = SettingsListController::TileAction;
using Dialog = SettingsListController::Dialog;

// One row of the table. `key` is the identity the page hands back to activate and switchValue, so
// a rename must also reach the string comparisons in tileKeys and switchValue. `dialog` is set on
// exactly the rows whose action is openDialog.
struct TileEntry {
    const char* key;
    const char* icon;
    const char* control;
    Action action;
    std::optional<Dialog> dialog;
};

// Every tile in page order; which of them show is decided by `tileKeys`.
const TileEntry kTiles[] = {
    {"switchSource", "swap_horiz", "tap", Action::openDialog, Dialog::source},
    {"manageServers", "dns", "tap", Action::openDialog, Dialog::servers},
    {"manageMusicFolders", "folder_open", "tap", Action::openDialog, Dialog::musicFolders},
    {"synchronizeLibrary", "sync", "tap", Action::synchronize, std::nullopt},
    {"clearCache", "cleaning_services", "cache", Action::clearCache, std::nullopt},
    {"theme", "palette", "tap", Action::openDialog, Dialog::theme},
    {"language", "translate", "tap", Action::openDialog, Dialog::language},
    {"fonts", "font_download", "tap", Action::openFontPicker, std::nullopt},
    {"controlCenterLyrics", "subtitles", "switch", Action::none, std::nullopt},
    {"waveScrollEffect", "waves", "switch", Action::none, std::nullopt},
    {"equalizer", "equalizer", "tap", Action::openDialog, Dialog::equalizer},
    {"autoPlayOnStartup", "play_circle_outline", "switch", Action::none, std::nullopt},
    {"closeAction", "power_settings_new", "close", Action::none, std::nullopt},
    {"checkUpdate", "system_update_alt", "tap", Action::checkForUpdate, std::nullopt},
    {"viewLog", "description", "tap", Action::openDialog, Dialog::log},
    {"about", "info_outline", "tap", Action::openAbout, std::nullopt},
};

// The pointer leads into the static table and stays valid for the whole run; it is null for an
// unknown key.
const TileEntry* tileOf(const QString& key) {
    for (const TileEntry& tile : kTiles) {
        if (key == QLatin1String(tile.key))
            return &tile;
    }
    return nullptr;
}

// A missing directory counts as empty. Hidden and system entries count as content, while "." and
// ".." are left out, since with them no directory would ever look empty.
bool directoryHasEntries(const QString& path) {
    const QDir dir(path);
    return dir.exists() && !dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

}  // namespace

SettingsListController::SettingsListController(QObject* parent) : QObject(parent) { followSettings(); }

SettingsListController::SettingsListController(Services& services, QObject* parent)
    : QObject(parent), ServicesReceiver(services) {
    followSettings();
}

void SettingsListController::followSettings() {
    connect(&cacheSizeNotifier(), &ValueNotifier::changed, this, &SettingsListController::cacheSizeChanged);
    connect(&localeNotifier(), &ValueNotifier::changed, this, &SettingsListController::languageChanged);
    // Both themes share one signal, so a change of either makes QML read both properties again.
    connect(&mainPageThemeNotifier(), &ValueNotifier::changed, this, &SettingsListController::themesChanged);
    connect(&lyricsPageThemeNotifier(), &ValueNotifier::changed, this, &SettingsListController::themesChanged);
}

void SettingsListController::setBigPicture(bool bigPicture) {
    if (bigPicture == m_bigPicture)
        return;
    m_bigPicture = bigPicture;
    emit tilesChanged();
}

// Filters the table without changing its order. A local source shows all 16 tiles, or 14 in big
// picture; a streaming source has no music folders to manage and shows 15, or 13 in big picture.
QStringList SettingsListController::tileKeys() const {
    QStringList keys;
    const bool folders = !isStreamSource();
    for (const TileEntry& tile : kTiles) {
        const QLatin1String key(tile.key);
        if (key == QLatin1String("manageMusicFolders") && !folders)
            continue;
        if (m_bigPicture && (key == QLatin1String("fonts") || key == QLatin1String("about")))
            continue;
        keys << key;
    }
    return keys;
}

QVariantList SettingsListController::tiles() const {
    const QStringList keys = tileKeys();
    QVariantList tiles;
    // Walks the table rather than the keys because the icon and control are needed too; the order
    // is the same either way.
    for (const TileEntry& tile : kTiles) {
        if (!keys.contains(QLatin1String(tile.key)))
            continue;
        tiles << QVariantMap{{QStringLiteral("key"), QString::fromLatin1(tile.key)},
                             {QStringLiteral("icon"), QString::fromLatin1(tile.icon)},
                             {QStringLiteral("control"), QString::fromLatin1(tile.control)}};
    }
    return tiles;
}

SettingsListController::TileAction SettingsListController::actionOf(const QString& key) {
    const TileEntry* tile = tileOf(key);
    // An unknown key becomes `none`, so activate ignores it.
    return tile ? tile->action : TileAction::none;
}

std::optional<SettingsListController::Dialog> SettingsListController::dialogOf(const QString& key) {
    const TileEntry* tile = tileOf(key);
    // Empty both for an unknown key and for a known tile that opens no dialog.
    return tile ? tile->dialog : std::nullopt;
}

void SettingsListController::activate(const QString& key) {
    switch (actionOf(key)) {
        case TileAction::none:
            return;
        case TileAction::openDialog: {
            const std::optional<Dialog> dialog = dialogOf(key);
            // Only the source dialog is held back here while the library is busy. The servers
            // dialog still opens, and refuseServerWhileBusy decides for its single rows.
            if (!dialog || (*dialog == Dialog::source && refuseWhileBusy()))
                return;
            emit dialogRequested(*dialog);
            return;
        }
        case TileAction::synchronize:
            // The returned task is dropped on purpose here and for clearCache: a QCoro task starts
            // at once and runs on without anyone holding it.
            synchronize();
            return;
        case TileAction::clearCache:
            clearCache();
            return;
        case TileAction::openFontPicker:
            openDetail(QStringLiteral("font_picker"));
            return;
        case TileAction::openAbout:
            openDetail(QStringLiteral("about"));
            return;
        case TileAction::checkForUpdate:
            emit updateCheckRequested();
            return;
    }
}

// Covers the three "switch" tiles and closeAction, whose control is "close" but which also flips a
// boolean setting. A new switch tile needs a branch here as well as a row in the table, or it gets
// null.
ValueNotifier* SettingsListController::switchValue(const QString& key) const {
    ValueNotifier* value = nullptr;
    if (key == QLatin1String("controlCenterLyrics"))
        value = controlCenterLyrics();
    else if (key == QLatin1String("waveScrollEffect"))
        value = lyricsWave();
    else if (key == QLatin1String("autoPlayOnStartup"))
        value = autoPlayOnStartup();
    else if (key == QLatin1String("closeAction"))
        value = exitOnClose();
    // Process-wide settings: QML must not take them over (and delete them) as it does with
    // what an invokable returns.
    if (value)
        QJSEngine::setObjectOwnership(value, QJSEngine::CppOwnership);
    return value;
}

// Does not look at m_bigPicture, so the header can show 16 while the big-picture list has 14
// tiles. The numbers are written out and must follow any change to kTiles.
int SettingsListController::tileCount() const { return isStreamSource() ? 15 : 16; }

QString SettingsListController::sourceTypeName() const { return vestrel::sourceTypeName(sourceType()); }

QString SettingsListController::cacheSizeText() {
    // One decimal is kept: 12.34 gives "12.3MB" and the two trailing spaces.
    return QString::number(cacheSizeNotifier().value(), 'f', 1) + QStringLiteral("MB  ");
}

ValueNotifier* SettingsListController::controlCenterLyrics() const { return &controlCenterLyricsNotifier(); }
ValueNotifier* SettingsListController::lyricsWave() const { return &lyricWaveEnabledNotifier(); }
ValueNotifier* SettingsListController::autoPlayOnStartup() const { return &autoPlayOnStartupNotifier(); }
ValueNotifier* SettingsListController::exitOnClose() const { return &exitOnCloseNotifier(); }
QString SettingsListController::language() const { return localeNotifier().value(); }
int SettingsListController::mainPageTheme() const { return int(mainPageThemeNotifier().value()); }
int SettingsListController::lyricsPageTheme() const { return int(lyricsPageThemeNotifier().value()); }

void SettingsListController::message(const QString& text) const {
    if (m_pageShown)
        showCenterMessage(text);
}

// Shows its message without checking m_pageShown, because the callers here ask before they wait
// for anything, straight after the user's tap. Refusals that come after a dialog go through
// message() instead.
bool SettingsListController::refuseWhileBusy() const {
    if (!isLibraryBusy())
        return false;
    showCenterMessage(getAppLocalizations().syncingLibraryTryAgainLater());
    return true;
}

bool SettingsListController::refuseServerWhileBusy(const QString& kind) const {
    // A name that is no known source gives an empty optional, which never equals the active
    // source, so it is not refused.
    if (sourceTypeFromName(kind) != sourceType())
        return false;
    return refuseWhileBusy();
}

QCoro::Task<bool> SettingsListController::switchSource(QString kind) {
    const std::optional<SourceType> chosen = sourceTypeFromName(kind);
    // An unknown name and the source already in use both end here, before any dialog opens.
    if (!chosen || *chosen == sourceType())
        co_return false;
    if (refuseWhileBusy())
        co_return false;
    QPointer<SettingsListController> self(this);
    // Taken before the dialog because `this` may be gone afterwards. The switch itself then goes
    // on without the controller, and only the signal needs `self`.
    Services& services = this->services();
    const QString title = getAppLocalizations().switchSource();
    const bool confirmed = co_await confirmInDialog(services, title);
    if (!confirmed)
        co_return false;
    setSourceType(*chosen);
    // The old client belongs to the previous source and must not serve the new one. It stays null
    // for a local source, or when no base URL is stored or no factory is set.
    services.streamClient() = nullptr;
    if (isStreamSourceType(*chosen)) {
        const Config::ConnectionFields fields = services.config().fieldsOf(*chosen);
        // The fields are pointers to optionals. This check is what makes the double dereference of
        // the base URL below valid; a missing user name or password becomes an empty string.
        if (fields.baseUrl->has_value() && clientFactories().createStreamClient) {
            const ServerCredentials credentials{**fields.baseUrl, fields.username->value_or(QString()),
                                                fields.password->value_or(QString())};
            services.streamClient() = clientFactories().createStreamClient(*chosen, credentials);
        }
    }
    // The tile list, the header's count and the source name all depend on the source type, so this
    // has to come after setSourceType.
    if (self)
        emit tilesChanged();
    // Comes after the new client is in place, so that the reload finds the source and its client
    // already matching.
    LibraryLoader::reload();
    services.config().save();
    co_return true;
}

QCoro::Task<> SettingsListController::synchronize() {
    QPointer<SettingsListController> self(this);
    const QString title = getAppLocalizations().synchronizeLibrary();
    const bool confirmed = co_await confirmInDialog(services(), title);
    if (!confirmed)
        co_return;
    // Asked after the confirmation because the library may have become busy while the dialog was
    // open.
    if (isLibraryBusy()) {
        if (self)
            message(getAppLocalizations().syncingLibraryTryAgainLater());
        co_return;
    }
    co_await LibraryLoader::sync();
}

QCoro::Task<bool> SettingsListController::clearCache() {
    if (refuseWhileBusy())
        co_return false;
    Services& services = this->services();
    const QString title = getAppLocalizations().clear();
    const bool confirmed = co_await confirmInDialog(services, title);
    if (!confirmed)
        co_return false;
    // Stays false if anything below throws, so an exception and leftover files are reported in the
    // same way.
    bool cleared = false;
    {
        // The inner block ends the loading overlay before the failure message is shown.
        CenterLoadingScope loading;
        // Remembered before the waits, so the directories checked at the end belong to the source
        // that was active at the start.
        const SourceType source = sourceType();
        try {
            services.layers().clearDataLayers();
            co_await services.engine().clear();
            // The shared pointer keeps the library alive across the three waits, even if the
            // current library is replaced meanwhile.
            const std::shared_ptr<Library> current = services.currentLibrary();
            if (current) {
                co_await current->clearCache();
                co_await current->clearPicture();
                co_await current->clearLrcCache();
            }
            services.playlists().raiseUpdate();
            // Success is judged by the disk and not by the calls: one file left in any of the
            // three directories makes the result false.
            cleared = !directoryHasEntries(getCachesPath(source)) && !directoryHasEntries(getPicturesPath(source)) &&
                      !directoryHasEntries(getLrcPath(source));
        } catch (const std::exception& error) {
            logger().output(QStringLiteral("[Settings] Clearing the cache failed: ") + QString::fromUtf8(error.what()));
        }
    }
    if (!cleared)
        showCenterMessage(getAppLocalizations().clearCacheFailed());
    co_return cleared;
}

// The key is ignored because the settings are saved as a whole, whichever switch was flipped.
void SettingsListController::switchChanged(const QString&) {
    // The playback engine follows the control-centre switch itself: turned off, it gives the
    // now-playing display the song title back.
    services().settings().save();
}

void SettingsListController::setMainPageTheme(int theme) {
    const ThemeType before = mainPageThemeNotifier().value();
    // `theme` has to be the integer of a ThemeType value, since the cast takes any number.
    mainPageThemeNotifier().setValue(ThemeType(theme));
    // Reads the notifier back, so choosing the current theme again neither saves nor recomputes
    // the page colours. The hover and focus colour below is refreshed in both cases.
    if (mainPageThemeNotifier().value() != before) {
        services().settings().save();
        services().colors().updateMainPageColors();
    }
    updateHoverFocusColor();
}

void SettingsListController::setLyricsPageTheme(int theme) {
    const ThemeType before = lyricsPageThemeNotifier().value();
    lyricsPageThemeNotifier().setValue(ThemeType(theme));
    // Nothing follows for an unchanged theme; unlike the main page's setter, this one leaves the
    // hover and focus colour alone.
    if (lyricsPageThemeNotifier().value() == before)
        return;
    services().settings().save();
    services().colors().updateLyricsPageColors();
}

void SettingsListController::setLanguage(const QString& code) {
    localeNotifier().setValue(code);
    services().settings().save();
}

QString SettingsListController::logText() const { return logger().logText(); }

void SettingsListController::openDetail(const QString& item) const { services().layers().openSettingsDetail(item); }

}  // namespace vestrel
