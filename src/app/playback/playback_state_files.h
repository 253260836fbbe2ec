#pragma once
// The formats of the playback state files: the play queue with its shuffle backup, the
// play state (index, modes, volume), the position and the equalizer gains. They are read
// with the helpers at the end and written with writeJsonText (core/path_utils.h): writes
// are atomic, a file that does not parse is kept aside as "<name>.corrupt" before it is
// replaced, and an I/O error never replaces anything.

#include "songs/song.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <chrono>
#include <optional>

namespace vestrel {

inline constexpr int kEqualizerBands = 10;
using EqualizerGains = std::array<double, kEqualizerBands>;

struct PlayState {
    int currentIndex = -1;
    int playMode = 0;
    int tmpPlayMode = 0;
    double volume = 0.3;
    bool operator==(const PlayState&) const = default;
};

struct PlayQueueState {
    QStringList playQueueTmp;
    QStringList playQueue;
};

// {"currentIndex":..,"playMode":..,"tmpPlayMode":..,"volume":..}, compact.
QByteArray encodePlayState(const PlayState& state);
// Absent keys take their defaults. None, with `error`, for anything but an object whose
// keys have their kinds: whole numbers, a play mode of 0 to 2, a volume of 0 to 1.
std::optional<PlayState> decodePlayState(const QByteArray& json, QString* error = nullptr);

// {"playQueueTmp":[ids],"playQueue":[ids]}, compact.
QByteArray encodePlayQueueState(const SongList& playQueueTmp, const SongList& playQueue);
// Absent lists read as empty. None, with `error`, for anything but an object of lists of
// texts.
std::optional<PlayQueueState> decodePlayQueueState(const QByteArray& json, QString* error = nullptr);

QByteArray encodePosition(std::chrono::milliseconds position);
// Whole milliseconds; anything that is not a whole number reads as 0.
std::chrono::milliseconds decodePosition(const QByteArray& text);

// The ten gains as a compact list of reals.
QByteArray encodeEqualizerGains(const EqualizerGains& gains);
// None, with `error`, unless the text is a list of exactly ten numbers. Gains beyond
// +-12 dB are brought back to the bound.
std::optional<EqualizerGains> decodeEqualizerGains(const QByteArray& json, QString* error = nullptr);

// The bytes of a state file; none when it is missing or cannot be read (an I/O error is
// logged).
std::optional<QByteArray> readStateFile(const QString& path);
// A file that did not parse: logged, kept aside as "<path>.corrupt" and replaced by
// `replacement`.
void replaceCorruptStateFile(const QString& path, const QString& why, const QByteArray& replacement);

}  // namespace vestrel
