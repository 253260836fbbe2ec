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
#include "settings/client_factories.h"
#include "settings/config.h"
#include "settings/playback_settings.h"
#include "settings/setting.h"
#include "settings/theme_state.h"
#include "settings/view_settings.h"
#include "shell/color_manager.h"
#include "shell/layers_manager.h"
#include "views/view_hooks.h"

#include <QDir>
#include <QPointer>
#include <QVariantMap>

#include <exception>

namespace vestrel {

namespace {

struct TileEntry {
    const char* key;
    const char* icon;
    const char* control;
};

// Every tile in page order; which of them show is decided by `tileKeys`.
constexpr TileEntry kTiles[] = {
    {"switchSource", "swap_horiz", "tap"},
    {"manageServers", "dns", "tap"},
    {"manageMusicFolders", "folder_open", "tap"},
    {"synchronizeLibrary", "sync", "tap"},
    {"clearCache", "cleaning_services", "cache"},
    {"theme", "palette", "tap"},
    {"language", "translate", "tap"},
    {"fonts", "font_download", "tap"},
    {"controlCenterLyrics", "subtitles", "switch"},
    {"waveScrollEffect", "waves", "switch"},
    {"equalizer", "equalizer", "tap"},
    {"autoPlayOnStartup", "play_circle_outline", "switch"},
    {"closeAction", "power_settings_new", "close"},
    {"checkUpdate", "system_update_alt", "tap"},
    {"viewLog", "description", "tap"},
    {"about", "info_outline", "tap"},
};

bool directoryHasEntries(const QString& path) {
    const QDir dir(path);
    return dir.exists() && !dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

}  // namespace

SettingsListController::SettingsListController(QObject* parent) : QObject(parent) {
    connect(&cacheSizeNotifier(), &ValueNotifier::changed, this, &SettingsListController::cacheSizeChanged);
    connect(&localeNotifier(), &ValueNotifier::changed, this, &SettingsListController::languageChanged);
    connect(&mainPageThemeNotifier(), &ValueNotifier::changed, this, &SettingsListController::themesChanged);
    connect(&lyricsPageThemeNotifier(), &ValueNotifier::changed, this, &SettingsListController::themesChanged);
}

void SettingsListController::setBigPicture(bool bigPicture) {
    if (bigPicture == m_bigPicture)
        return;
    m_bigPicture = bigPicture;
    emit tilesChanged();
}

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
    for (const TileEntry& tile : kTiles) {
        if (!keys.contains(QLatin1String(tile.key)))
            continue;
        tiles << QVariantMap{{QStringLiteral("key"), QString::fromLatin1(tile.key)},
                             {QStringLiteral("icon"), QString::fromLatin1(tile.icon)},
                             {QStringLiteral("control"), QString::fromLatin1(tile.control)}};
    }
    return tiles;
}

int SettingsListController::tileCount() const { return isStreamSource() ? 15 : 16; }

QString SettingsListController::sourceTypeName() const { return vestrel::sourceTypeName(sourceType()); }

QString SettingsListController::cacheSizeText() {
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

bool SettingsListController::refuseWhileBusy() const {
    if (!isLibraryBusy())
        return false;
    showCenterMessage(getAppLocalizations().syncingLibraryTryAgainLater());
    return true;
}

bool SettingsListController::refuseServerWhileBusy(const QString& kind) const {
    if (sourceTypeFromName(kind) != sourceType())
        return false;
    return refuseWhileBusy();
}

QCoro::Task<bool> SettingsListController::switchSource(QString kind) {
    const std::optional<SourceType> chosen = sourceTypeFromName(kind);
    if (!chosen || *chosen == sourceType())
        co_return false;
    if (refuseWhileBusy())
        co_return false;
    QPointer<SettingsListController> self(this);
    const QString title = getAppLocalizations().switchSource();
    const bool confirmed = co_await confirmInDialog(title);
    if (!confirmed)
        co_return false;
    setSourceType(*chosen);
    streamClient() = nullptr;
    if (isStreamSourceType(*chosen)) {
        const Config::ConnectionFields fields = config().fieldsOf(*chosen);
        if (fields.baseUrl->has_value() && clientFactories().createStreamClient) {
            const ServerCredentials credentials{**fields.baseUrl, fields.username->value_or(QString()),
                                                fields.password->value_or(QString())};
            streamClient() = clientFactories().createStreamClient(*chosen, credentials);
        }
    }
    if (self)
        emit tilesChanged();
    LibraryLoader::reload();
    config().save();
    co_return true;
}

QCoro::Task<> SettingsListController::synchronize() {
    QPointer<SettingsListController> self(this);
    const QString title = getAppLocalizations().synchronizeLibrary();
    const bool confirmed = co_await confirmInDialog(title);
    if (!confirmed)
        co_return;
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
    const QString title = getAppLocalizations().clear();
    const bool confirmed = co_await confirmInDialog(title);
    if (!confirmed)
        co_return false;
    bool cleared = false;
    {
        CenterLoadingScope loading;
        const SourceType source = sourceType();
        try {
            layersManager().clearDataLayers();
            if (const auto& clearQueue = viewHooks().clearPlayQueue)
                clearQueue();
            const std::shared_ptr<Library> current = currentLibrary();
            if (current) {
                co_await current->clearCache();
                co_await current->clearPicture();
                co_await current->clearLrcCache();
            }
            playlistManager().raiseUpdate();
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

void SettingsListController::switchChanged(const QString&) {
    // The playback engine follows the control-centre switch itself: turned off, it gives the
    // now-playing display the song title back.
    setting().save();
}

void SettingsListController::setMainPageTheme(int theme) {
    const ThemeType before = mainPageThemeNotifier().value();
    mainPageThemeNotifier().setValue(ThemeType(theme));
    if (mainPageThemeNotifier().value() != before) {
        setting().save();
        colorManager().updateMainPageColors();
    }
    updateHoverFocusColor();
}

void SettingsListController::setLyricsPageTheme(int theme) {
    const ThemeType before = lyricsPageThemeNotifier().value();
    lyricsPageThemeNotifier().setValue(ThemeType(theme));
    if (lyricsPageThemeNotifier().value() == before)
        return;
    setting().save();
    colorManager().updateLyricsPageColors();
}

void SettingsListController::setLanguage(const QString& code) {
    localeNotifier().setValue(code);
    setting().save();
}

QString SettingsListController::logText() const { return logger().logText(); }

void SettingsListController::openDetail(const QString& item) const { layersManager().openSettingsDetail(item); }

}  // namespace vestrel
