#pragma once
// Finding and parsing a song's lyrics: tag lyrics, sidecar files beside the song (".lrc",
// ".ttml", ".xml"), server lyrics kept in the lyric cache, handed to the TTML or LRC parser.

#include "lyrics/lyric_model.h"
#include "songs/song.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace vestrel {

// Where lyrics come from besides the song's own tags and files. Start-up connects these to
// the active streaming client and the WebDAV client; an empty hook means there is no client.
struct LyricSourceHooks {
    // getLyricsById of the active streaming client: the lyric text, or "" when none.
    std::function<QCoro::Task<QString>(QString songId)> getLyricsById;
    // download of the WebDAV client: true when the remote file was written to the save path.
    std::function<QCoro::Task<bool>(QString savePath, QString remotePath)> webDavDownload;
};
LyricSourceHooks& lyricSourceHooks();

// The sidecar extensions, in order of preference.
inline const QStringList& sidecarExtensions() {
    static const QStringList extensions{QStringLiteral(".lrc"), QStringLiteral(".ttml"), QStringLiteral(".xml")};
    return extensions;
}

// A song path without its extension; only a "." in the last path segment starts one
// ("/music/My.Album/track" stays as it is).
QString sidecarBase(const QString& path);

// Parses a lyric text into fresh lyrics: TTML when it looks like TTML, else LRC. A leading
// byte-order mark is dropped first. The placeholder texts are those of the active language.
std::shared_ptr<ParsedLyrics> parseLyricsText(QString text, std::optional<std::chrono::milliseconds> trackDuration);

// Makes sure the song has parsed lyrics; does nothing when it has them already.
QCoro::Task<> setParsedLyrics(SongPtr song);

// The text of the song's first usable sidecar file, or "".
QCoro::Task<QString> readSidecarLyrics(SongPtr song);

// The file's text as UTF-8, else as GBK (each failure logged), else "".
QCoro::Task<QString> readFileWithEncodingFallback(QString path);

}  // namespace vestrel
