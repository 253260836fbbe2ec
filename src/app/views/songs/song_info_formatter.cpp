/*
 * Turns the tags of one song into finished display strings. songInfoTexts() collects them, using
 * the small formatters for numbers that may be absent; a missing number becomes an empty string,
 * or the bare unit for the bitrate.
 */
#include "views/songs/song_info_formatter.h"

#include "songs/metadata_utils.h"

#include <cstdlib>

namespace vestrel {

namespace {

QString numberOrEmpty(std::optional<int> value) { return value ? QString::number(*value) : QString(); }

}  // namespace

QString formatSampleRate(std::optional<int> hertz) {
    if (!hertz)
        return {};
    // Integer arithmetic keeps the decimal exact: 22050 is 22.05, never 22.049999.
    const qint64 value = *hertz;
    const qint64 magnitude = std::llabs(value);
    // Padding to three digits keeps each zero in its place: 22050 leaves 50, which becomes "050"
    // and is then trimmed to "05". The loop stops at one digit, so 48000 ends as "0".
    QString fraction = QStringLiteral("%1").arg(magnitude % 1000, 3, 10, QLatin1Char('0'));
    while (fraction.size() > 1 && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // The sign is kept apart because the whole part can be zero: -500 would otherwise lose its
    // minus and read "0.5".
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    return sign + QString::number(magnitude / 1000) + QLatin1Char('.') + fraction + QStringLiteral(" KHz");
}

QString formatBitrate(std::optional<int> kbps) { return numberOrEmpty(kbps) + QStringLiteral(" Kbps"); }

QString formatInfoDuration(std::optional<std::chrono::milliseconds> duration) {
    if (!duration)
        return {};
    const qint64 total = std::llabs(duration->count()) / 1000;  // whole seconds
    const qint64 hours = total / 3600;
    const qint64 minutes = total / 60 % 60;
    const qint64 seconds = total % 60;
    const QLatin1Char zero('0');
    // The sign follows the whole seconds, so -999 ms reads "0:00" and -1000 ms reads "-0:01".
    const QString sign = duration->count() <= -1000 ? QStringLiteral("-") : QString();
    if (hours > 0)
        return QStringLiteral("%1%2:%3:%4").arg(sign).arg(hours).arg(minutes, 2, 10, zero).arg(seconds, 2, 10, zero);
    return QStringLiteral("%1%2:%3").arg(sign).arg(minutes).arg(seconds, 2, 10, zero);
}

SongInfoTexts songInfoTexts(const Song& song) {
    const SongTags& tags = song.tags;
    SongInfoTexts texts;
    // A format tag that is present but empty counts as missing.
    texts.format = tags.format && !tags.format->isEmpty() ? tags.format->toUpper() : QStringLiteral("Unknown");
    texts.bitrate = formatBitrate(tags.bitrate);
    texts.sampleRate = formatSampleRate(tags.sampleRate);
    texts.rows = {
        {QStringLiteral("title"), getTitle(&song)},
        {QStringLiteral("artist"), getArtist(&song)},
        {QStringLiteral("album"), getAlbum(&song)},
        {QStringLiteral("albumArtist"), getAlbumArtist(song)},
        {QStringLiteral("genre"), getGenre(song)},
        {QStringLiteral("year"), numberOrEmpty(tags.year)},
        {QStringLiteral("track"), numberOrEmpty(tags.track)},
        {QStringLiteral("disc"), numberOrEmpty(tags.disc)},
        {QStringLiteral("duration"), formatInfoDuration(tags.duration)},
    };
    texts.path = song.path.value_or(QString());
    texts.lyrics = tags.lyrics.value_or(QString());
    return texts;
}

}  // namespace vestrel
