#include "lyrics/lyrics_loader.h"

#include "core/app_globals.h"
#include "core/app_localizations.h"
#include "core/atomic_file.h"
#include "core/logger.h"
#include "lyrics/lrc_parser.h"
#include "lyrics/ttml_parser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace vestrel {

LyricSourceHooks& lyricSourceHooks() {
    static LyricSourceHooks hooks;
    return hooks;
}

QString sidecarBase(const QString& path) {
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype slash = path.lastIndexOf(u'/');
    return dot > slash ? path.left(dot) : path;
}

std::shared_ptr<ParsedLyrics> parseLyricsText(QString text, std::optional<std::chrono::milliseconds> trackDuration) {
    // A byte-order mark would hide the first line's time tag.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const AppLocalizations& texts = getAppLocalizations();
    const std::optional<LyricDuration> duration =
        trackDuration ? std::optional<LyricDuration>(*trackDuration) : std::nullopt;
    auto lyrics = std::make_shared<ParsedLyrics>();
    if (looksLikeTtml(text))
        applyTtmlParsing(*lyrics, text, texts.thereAreNoLyrics(), texts.lyricsParsingFailed(), duration);
    else
        applyLrcParsing(*lyrics, splitLyricLines(text), texts.thereAreNoLyrics(), texts.lyricsParsingFailed(),
                        duration);
    return lyrics;
}

namespace {

// GBK text: ASCII bytes, and pairs of a lead byte 0x81..0xFE with a trail byte 0x40..0x7E
// or 0x80..0xFE. The system's decoder also takes 0x80 (the euro sign of code page 936)
// and 0xFF, which GBK does not define: a UTF-16 file with its byte-order mark would pass.
bool isWellFormedGbk(const QByteArray& bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar lead = uchar(bytes[i]);
        if (lead < 0x80)
            continue;
        if (lead == 0x80 || lead == 0xFF || i + 1 == bytes.size())
            return false;
        const uchar trail = uchar(bytes[++i]);
        if (trail < 0x40 || trail == 0x7F || trail == 0xFF)
            return false;
    }
    return true;
}

// Decodes a whole file strictly; logs and answers none on any failure, also when the
// bytes fail `wellFormed`.
std::optional<QString> readFileAs(const QString& path, const char* encodingName,
                                  bool (*wellFormed)(const QByteArray&) = nullptr) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        logger().output(
            QStringLiteral("Failed to read %1 as %2: %3").arg(path, QLatin1String(encodingName), file.errorString()));
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // Stateless: a sequence cut off at the end of the file is an error too.
    QStringDecoder decoder(encodingName, QStringConverter::Flag::Stateless);
    if (!decoder.isValid()) {
        logger().output(
            QStringLiteral("Failed to read %1 as %2: no such decoder").arg(path, QLatin1String(encodingName)));
        return std::nullopt;
    }
    QString text = decoder.decode(bytes);
    if (decoder.hasError() || (wellFormed && !wellFormed(bytes))) {
        logger().output(
            QStringLiteral("Failed to read %1 as %2: malformed input").arg(path, QLatin1String(encodingName)));
        return std::nullopt;
    }
    return text;
}

// Navidrome and Feiniu: the lyric cache file, else the server's answer, kept in the cache
// when it is not empty.
QCoro::Task<QString> readServerLyrics(SongPtr song) {
    const std::optional<QString> cachePath = song->lyricCachePath();
    if (cachePath && QFileInfo::exists(*cachePath)) {
        QFile file(*cachePath);
        if (file.open(QIODevice::ReadOnly))
            co_return QString::fromUtf8(file.readAll());
        logger().output(QStringLiteral("Failed to read lyric cache %1: %2").arg(*cachePath, file.errorString()));
    }
    const auto fetch = lyricSourceHooks().getLyricsById;
    if (!fetch)
        co_return QString();
    const QString text = co_await fetch(song->id);
    if (!text.isEmpty() && cachePath) {
        QString error;
        if (!writeFileAtomically(*cachePath, text.toUtf8(), &error))
            logger().output(QStringLiteral("Failed to write lyric cache %1: %2").arg(*cachePath, error));
    }
    co_return text;
}

// Downloads one WebDAV sidecar into the song's lyric cache file. The body lands in a
// temporary file first, so a failed or partial download leaves no cache file behind.
QCoro::Task<bool> downloadSidecar(const QString& cachePath, const QString& remotePath) {
    const auto download = lyricSourceHooks().webDavDownload;
    if (!download)
        co_return false;
    makeDirectories(QFileInfo(cachePath).absolutePath());
    const QString partPath = cachePath + QStringLiteral(".part");
    QFile::remove(partPath);
    const bool ok = co_await download(partPath, remotePath);
    if (ok && QFileInfo::exists(partPath) && QFile::rename(partPath, cachePath))
        co_return true;
    QFile::remove(partPath);
    co_return false;
}

}  // namespace

QCoro::Task<QString> readFileWithEncodingFallback(QString path) {
    if (std::optional<QString> text = readFileAs(path, "UTF-8"))
        co_return *text;
    if (std::optional<QString> text = readFileAs(path, "GBK", isWellFormedGbk))
        co_return *text;
    co_return QString();
}

QCoro::Task<QString> readSidecarLyrics(SongPtr song) {
    if (!song->path)
        co_return QString();
    const QString base = sidecarBase(*song->path);
    const bool webDav = sourceType() == SourceType::webdav;
    for (const QString& extension : sidecarExtensions()) {
        QString candidate;
        if (webDav) {
            if (!song->lyricCachePath())
                co_return QString();
            candidate = *song->lyricCachePath();
            // Once a sidecar has been downloaded it stands for every extension.
            if (!QFileInfo::exists(candidate) && !co_await downloadSidecar(candidate, base + extension))
                continue;
        } else {
            candidate = base + extension;
            if (!QFileInfo::exists(candidate))
                continue;
        }
        const QString text = co_await readFileWithEncodingFallback(candidate);
        if (!text.trimmed().isEmpty())
            co_return text;
    }
    co_return QString();
}

QCoro::Task<> setParsedLyrics(SongPtr song) {
    if (!song || song->parsedLyrics)
        co_return;
    QString text;
    switch (sourceType()) {
        case SourceType::navidrome:
        case SourceType::feiniu:
            text = co_await readServerLyrics(song);
            break;
        case SourceType::emby:
            text = song->tags.lyrics.value_or(QString());
            break;
        case SourceType::local:
        case SourceType::webdav:
            text = song->tags.lyrics.value_or(QString());
            if (text.isEmpty())
                text = co_await readSidecarLyrics(song);
            break;
    }
    // Another load of the same song may have finished while this one waited.
    if (!song->parsedLyrics)
        song->parsedLyrics = parseLyricsText(std::move(text), song->tags.duration);
}

}  // namespace vestrel
