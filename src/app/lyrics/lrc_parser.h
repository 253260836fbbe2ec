#pragma once
// LRC lyrics: line-timed ("[01:02.50]text") and word-timed ("[01:02.50]<01:02.50>wo<01:03.00>rd")
// lines, translations as later lines with the same time.

#include "lyrics/lyric_model.h"

#include <QStringList>
#include <QStringView>

#include <optional>

namespace vestrel {

// A time tag: "[" or "<", two digits of minutes, ":", two digits of seconds, "." or ":",
// one to three digits of fraction, "]" or ">".
struct LrcTimeTag {
    int minutes = 0;
    int seconds = 0;
    // The fraction digits as written ("5", "05", "005").
    QStringView fraction;
    // Length of the tag in characters.
    qsizetype length = 0;
};

// The time tag starting exactly at `pos` of `text`, if there is one.
std::optional<LrcTimeTag> matchLrcTimeTag(QStringView text, qsizetype pos);

// Minutes and seconds plus the fraction right-padded to three digits as milliseconds
// (".5" is 500 ms, ".05" 50 ms).
LyricDuration parseTime(const LrcTimeTag& tag);

// Fills an empty ParsedLyrics from the lines of an LRC text (split at "\r?\n").
void applyLrcParsing(ParsedLyrics& lyrics, const QStringList& lines, const QString& noLyricsText,
                     const QString& failureText, std::optional<LyricDuration> trackDuration);

// Splits a lyric text at every "\r?\n".
QStringList splitLyricLines(const QString& text);

}  // namespace vestrel
