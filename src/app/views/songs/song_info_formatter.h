#pragma once
// What the song information dialog shows of one song, as display texts: the technical
// data, the tags with their display fallbacks, the path and the embedded lyrics. The
// labels are the dialog's; every value here is the same in both languages.

#include "songs/song.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace vestrel {

// One "label: value" row; `key` names the label in the text table.
struct SongInfoRow {
    QString key;
    QString value;
    bool operator==(const SongInfoRow&) const = default;
};

struct SongInfoTexts {
    QString format;           // upper case, "Unknown" without one
    QString bitrate;          // "320 Kbps"; " Kbps" alone without a bitrate
    QString sampleRate;       // "44.1 KHz"; empty without a sample rate
    QList<SongInfoRow> rows;  // title, artist, album, album artist, genre, year, track, disc, duration
    QString path;             // empty for songs without one
    QString lyrics;           // the embedded lyrics, empty when none
};

// Hertz as kilohertz in the shortest exact decimal form with at least one decimal digit:
// 44100 gives "44.1 KHz", 48000 "48.0 KHz", 11025 "11.025 KHz"; none gives "".
QString formatSampleRate(std::optional<int> hertz);
// "320 Kbps"; none gives " Kbps".
QString formatBitrate(std::optional<int> kbps);
// Whole seconds as minutes and seconds ("5:26"), with the hours in front from one hour
// on ("1:01:01"); none gives "".
QString formatInfoDuration(std::optional<std::chrono::milliseconds> duration);

SongInfoTexts songInfoTexts(const Song& song);

}  // namespace vestrel
