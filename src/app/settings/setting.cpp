#include "settings/setting.h"

#include "core/app_globals.h"
#include "core/atomic_file.h"
#include "core/logger.h"
#include "core/ordered_json.h"
#include "core/path_utils.h"
#include "settings/folder_scan_setting.h"
#include "settings/playback_settings.h"
#include "settings/shell_settings.h"
#include "settings/theme_state.h"
#include "settings/view_settings.h"

#include <QFile>
#include <QJsonObject>

#include <cmath>

namespace vestrel {

VESTREL_DEFINE_NOTIFIER(bool, artistsIsListViewNotifier, false)
VESTREL_DEFINE_NOTIFIER(bool, artistsIsAscendingNotifier, true)
VESTREL_DEFINE_NOTIFIER(bool, artistsUseLargePictureNotifier, false)
VESTREL_DEFINE_NOTIFIER(bool, albumsIsAscendingNotifier, true)
VESTREL_DEFINE_NOTIFIER(bool, albumsUseLargePictureNotifier, false)
VESTREL_DEFINE_NOTIFIER(bool, playlistsUseLargePictureNotifier, true)
VESTREL_DEFINE_NOTIFIER(bool, exitOnCloseNotifier, false)
VESTREL_DEFINE_NOTIFIER(bool, artistsRandomizeNotifier, false)
VESTREL_DEFINE_NOTIFIER(bool, albumsRandomizeNotifier, false)

namespace {

struct BoolKey {
    const char* key;
    Notifier<bool>& (*notifier)();
    bool fallback;
};

// The bool keys in file order, split where the other kinds of value come in between.
const BoolKey kLeadingBools[] = {
    {"artistsIsList", artistsIsListViewNotifier, false},
    {"artistsIsAscend", artistsIsAscendingNotifier, true},
    {"artistsUseLargePicture", artistsUseLargePictureNotifier, false},
    {"albumsIsAscend", albumsIsAscendingNotifier, true},
    {"albumsUseLargePicture", albumsUseLargePictureNotifier, false},
    {"playlistsUseLargePicture", playlistsUseLargePictureNotifier, true},
    {"endDrawer", endDrawerNotifier, false},
    {"vibrationOn", vibrationOnNotifier, true},
};
const BoolKey kWideBools[] = {
    {"immersiveWideLayout", immersiveWideLayoutNotifier, true},
    {"wideShowTopSystemBar", wideShowTopSystemBarNotifier, true},
    {"wideShowBottomSystemBar", wideShowBottomSystemBarNotifier, true},
    {"autoPlayOnStartup", autoPlayOnStartupNotifier, false},
};
const BoolKey kTrailingBools[] = {
    {"exitOnClose", exitOnCloseNotifier, false},
    {"recursiveScan", recursiveScanNotifier, false},
    {"controlCenterLyrics", controlCenterLyricsNotifier, false},
    {"lyricsWave", lyricWaveEnabledNotifier, true},
};

// A key holding a value of the wrong kind counts as absent.
template <size_t N>
void loadBools(const QJsonObject& stored, const BoolKey (&keys)[N]) {
    for (const BoolKey& entry : keys) {
        const QJsonValue value = stored.value(QLatin1String(entry.key));
        entry.notifier().setValue(value.isBool() ? value.toBool() : entry.fallback);
    }
}

template <size_t N>
void saveBools(QList<OrderedJsonMember>& members, const BoolKey (&keys)[N]) {
    for (const BoolKey& entry : keys)
        members.append({QLatin1String(entry.key), encodeJsonValue(entry.notifier().value())});
}

ThemeType themeFrom(const QJsonValue& value) { return themeTypeFromName(value.toString()).value_or(ThemeType::vivid); }

QByteArray textOrNull(const QString& text) {
    return text.isEmpty() ? QByteArrayLiteral("null") : encodeJsonValue(text);
}

}  // namespace

QCoro::Task<> Setting::load() {
    file = appSupportDir() + QStringLiteral("/setting.json");
    initFile(file, false);
    QFile probe(file);
    m_fileUnreadable = probe.exists() && !probe.open(QIODevice::ReadOnly);
    probe.close();
    const QJsonObject stored = co_await readJsonMapFile(file);

    loadBools(stored, kLeadingBools);
    if (const QJsonValue language = stored.value(QStringLiteral("language"));
        language.isString() && !language.toString().isEmpty())
        localeNotifier().setValue(language.toString());
    loadBools(stored, kWideBools);
    fontFamilyNotifier().setValue(stored.value(QStringLiteral("fontFamily")).toString());
    mainPageThemeNotifier().setValue(themeFrom(stored.value(QStringLiteral("mainPageTheme"))));
    if (hoverFocusColorUpdater)
        hoverFocusColorUpdater();
    lyricsPageThemeNotifier().setValue(themeFrom(stored.value(QStringLiteral("lyricsPageTheme"))));
    if (const QJsonValue offset = stored.value(QStringLiteral("lyricsFontSizeOffset")); offset.isDouble())
        lyricsFontSizeOffsetNotifier().setValue(offset.toDouble());
    if (const QJsonValue weight = stored.value(QStringLiteral("lyricsFontWeight")); weight.isDouble()) {
        const double number = weight.toDouble();
        if (number >= 100 && number <= 900 && std::fmod(number, 100) == 0)
            lyricsFontWeightNotifier().setValue(int(number));
    }
    loadBools(stored, kTrailingBools);
}

bool Setting::save() {
    if (file.isEmpty())
        file = appSupportDir() + QStringLiteral("/setting.json");
    if (m_fileUnreadable) {
        // An I/O error is no reason to replace the file by the defaults read instead.
        logger().output(QStringLiteral("Not saving ") + file +
                        QStringLiteral(": it could not be read at start-up, the changes hold for this run only"));
        return false;
    }
    QList<OrderedJsonMember> members;
    saveBools(members, kLeadingBools);
    members.append({QStringLiteral("language"), textOrNull(localeNotifier().value())});
    saveBools(members, kWideBools);
    members.append({QStringLiteral("fontFamily"), textOrNull(fontFamilyNotifier().value())});
    members.append({QStringLiteral("mainPageTheme"), encodeJsonValue(themeTypeName(mainPageThemeNotifier().value()))});
    members.append(
        {QStringLiteral("lyricsPageTheme"), encodeJsonValue(themeTypeName(lyricsPageThemeNotifier().value()))});
    members.append({QStringLiteral("lyricsFontSizeOffset"), encodeJsonReal(lyricsFontSizeOffsetNotifier().value())});
    members.append({QStringLiteral("lyricsFontWeight"), encodeJsonValue(lyricsFontWeightNotifier().value())});
    saveBools(members, kTrailingBools);
    Q_ASSERT(members.size() == kKeyCount);

    QString error;
    if (writeFileAtomically(file, encodeOrderedObject(members), &error))
        return true;
    logger().output(QStringLiteral("Cannot write ") + file + QStringLiteral(": ") + error);
    return false;
}

Setting& setting() {
    static auto* instance = new Setting();
    return *instance;
}

}  // namespace vestrel
