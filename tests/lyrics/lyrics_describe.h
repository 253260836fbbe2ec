#pragma once
// A compact text form of parsed lyrics, so that parser tests read as tables:
//   "1000-2000 Hello [Hel 1000-1500, lo 1500-2000] {你好} @agent <left>"
// Times in milliseconds, "?" for no end; agent and alignment only when set / not centred.

#include "lyrics/lyric_model.h"

#include <QStringList>

namespace vestrel::test {

inline QString describeTime(const std::optional<LyricDuration>& time) {
    if (!time)
        return QStringLiteral("?");
    const auto us = time->count();
    return us % 1000 == 0 ? QString::number(us / 1000) : QString::number(double(us) / 1000.0);
}

inline QString describeLine(const LyricLine& line) {
    QStringList tokens;
    for (const LyricToken& t : line.tokens)
        tokens.append(QStringLiteral("%1 %2-%3").arg(t.text, describeTime(t.start), describeTime(t.end)));
    QString s =
        QStringLiteral("%1-%2 %3 [%4]")
            .arg(describeTime(line.start), describeTime(line.end), line.text, tokens.join(QStringLiteral(", ")));
    if (!line.translations.isEmpty())
        s += QStringLiteral(" {%1}").arg(line.translations.join(QStringLiteral(" | ")));
    if (line.agent)
        s += QStringLiteral(" @") + *line.agent;
    if (line.align != LyricAlign::center)
        s += QStringLiteral(" <%1>").arg(lyricAlignToString(line.align).mid(11));
    return s;
}

// One line per lyric line, preceded by "word\n" when the lyrics are word-timed.
inline std::string describe(const ParsedLyrics& lyrics) {
    QStringList out;
    if (lyrics.wordTimed)
        out.append(QStringLiteral("word"));
    for (const LyricLine& line : lyrics.lines)
        out.append(describeLine(line));
    return out.join(u'\n').toStdString();
}

}  // namespace vestrel::test
