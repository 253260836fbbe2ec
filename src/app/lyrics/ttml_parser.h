#pragma once
// TTML-style lyric documents: "p" elements timed by "begin"/"end", word timing by nested
// timed "span" elements, singers by agent references, translations as parallel lines.

#include "lyrics/lyric_model.h"
#include "lyrics/xml_tree.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace vestrel {

// The part after the first ":" when a ":" stands after the first character, else the name.
QString ttmlLocalName(const QString& name);

// Whether a lyric text is a TTML document (a "tt" element right at its start, after an
// optional byte-order mark, whitespace and XML declaration).
bool looksLikeTtml(const QString& text);

// Offset times ("1.5s", "1500ms", "0.5m", "2h", "12") and clock times ("1:02.5",
// "00:01:02.345"); none for anything else.
std::optional<LyricDuration> parseTtmlTime(QStringView text);

// "left"/"start", "right"/"end", "center"/"justify" (trimmed, any case); none otherwise.
std::optional<LyricAlign> parseTtmlAlign(const std::optional<QString>& value);

// Agent id to its type ("" when it declares none).
QHash<QString, QString> collectTtmlAgents(const XmlTree& tree);

// The timed tokens below an element; the innermost timed spans win.
std::vector<LyricToken> collectTimedTokens(const XmlTree& tree, int element);

// All plain text below an element, a blank for every "br".
QString elementText(const XmlTree& tree, int element);

// Sets `align` of every line: its own override, else the side of its single person
// agent when a duet has more than one person, else centre.
void assignVoiceAligns(std::vector<LyricLine>& lines, const QHash<QString, QString>& agents,
                       const std::vector<std::optional<LyricAlign>>& alignOverrides);

// Fills an empty ParsedLyrics from a TTML text.
void applyTtmlParsing(ParsedLyrics& lyrics, const QString& text, const QString& noLyricsText,
                      const QString& failureText, std::optional<LyricDuration> trackDuration);

}  // namespace vestrel
