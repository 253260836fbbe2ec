#pragma once
// The tag record of a song: what the tag reader returns, what the database mapper and
// the server builders fill. Every field may be absent.

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

namespace vestrel {

struct SongTags {
    std::optional<QString> format = {};  // container or codec name (mpeg, flac, ...)
    std::optional<QString> title = {};
    std::optional<QString> artist = {};
    std::optional<QString> album = {};
    std::optional<QString> albumArtist = {};
    std::optional<QString> genre = {};
    std::optional<int> year = {};
    std::optional<int> track = {};
    std::optional<int> trackTotal = {};
    std::optional<int> disc = {};
    std::optional<int> discTotal = {};
    // Kilobits per second from the tag reader, Navidrome and Feiniu; for Emby items the
    // number the server sends.
    std::optional<int> bitrate = {};
    std::optional<int> sampleRate = {};  // hertz
    std::optional<std::chrono::milliseconds> duration = {};
    std::optional<QString> lyrics = {};      // embedded lyrics, LRC or plain text
    std::optional<QByteArray> picture = {};  // embedded cover bytes; never stored in the database

    // A readable one-line form for logs and debugging.
    QString toString() const;
};

}  // namespace vestrel
