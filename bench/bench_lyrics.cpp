// Lyric parsing and the current-line lookup.
// Goals: a 5,000-line word-timed LRC and a 2,000-line TTML parse in at most 20 ms each;
// finding the current line for a position grows logarithmically with the line count.

#include "lyrics/lrc_parser.h"
#include "lyrics/lyric_index_tracker.h"
#include "lyrics/ttml_parser.h"

#include <benchmark/benchmark.h>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

QString stamp(qint64 millis, QChar open, QChar close) {
    return QStringLiteral("%1%2:%3.%4%5")
        .arg(open)
        .arg(millis / 60000 % 100, 2, 10, QChar(u'0'))
        .arg(millis / 1000 % 60, 2, 10, QChar(u'0'))
        .arg(millis % 1000, 3, 10, QChar(u'0'))
        .arg(close);
}

// Every line eight timed words, a line every 1.2 s.
QStringList wordTimedLrc(int lineCount) {
    QStringList lines;
    for (int i = 0; i < lineCount; ++i) {
        const qint64 start = qint64(i) * 1200;
        QString line = stamp(start, u'[', u']');
        for (int w = 0; w < 8; ++w)
            line += stamp(start + w * 150, u'<', u'>') + QStringLiteral("word%1 ").arg(w);
        lines.append(line);
    }
    return lines;
}

QString ttmlDocument(int lineCount) {
    QString doc = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tt xmlns=\"http://www.w3.org/ns/ttml\" "
        "xmlns:ttm=\"http://www.w3.org/ns/ttml#metadata\"><head><metadata>"
        "<ttm:agent type=\"person\" xml:id=\"v1\"/><ttm:agent type=\"person\" xml:id=\"v2\"/>"
        "</metadata></head><body><div>\n");
    for (int i = 0; i < lineCount; ++i) {
        const double start = i * 1.2;
        doc += QStringLiteral("<p begin=\"%1s\" end=\"%2s\" ttm:agent=\"v%3\">")
                   .arg(start, 0, 'f', 3)
                   .arg(start + 1.2, 0, 'f', 3)
                   .arg(i % 2 + 1);
        for (int w = 0; w < 6; ++w)
            doc += QStringLiteral("<span begin=\"%1s\" end=\"%2s\">word%3</span> ")
                       .arg(start + w * 0.2, 0, 'f', 3)
                       .arg(start + (w + 1) * 0.2, 0, 'f', 3)
                       .arg(w);
        doc += QStringLiteral("</p>\n");
    }
    return doc + QStringLiteral("</div></body></tt>\n");
}

void BM_LrcWordTimed5000(benchmark::State& state) {
    const QStringList lines = wordTimedLrc(5000);
    for (auto _ : state) {
        ParsedLyrics lyrics;
        applyLrcParsing(lyrics, lines, QStringLiteral("none"), QStringLiteral("failed"), 6001s);
        benchmark::DoNotOptimize(lyrics.lines.data());
    }
}
BENCHMARK(BM_LrcWordTimed5000)->Unit(benchmark::kMillisecond);

void BM_Ttml2000(benchmark::State& state) {
    const QString doc = ttmlDocument(2000);
    for (auto _ : state) {
        ParsedLyrics lyrics;
        applyTtmlParsing(lyrics, doc, QStringLiteral("none"), QStringLiteral("failed"), 2401s);
        benchmark::DoNotOptimize(lyrics.lines.data());
    }
}
BENCHMARK(BM_Ttml2000)->Unit(benchmark::kMillisecond);

// One position event of a playing song, seeking around the whole song each time, so the
// rule cannot keep the current line and must look it up.
void BM_CurrentLineLookup(benchmark::State& state) {
    const int count = int(state.range(0));
    ParsedLyrics lyrics;
    for (int i = 0; i < count; ++i) {
        LyricLine line;
        line.start = std::chrono::milliseconds(qint64(i) * 1000);
        line.tokens.push_back({line.start, QStringLiteral("x"), std::nullopt});
        lyrics.lines.push_back(std::move(line));
    }
    finalizeLineEnds(lyrics, std::chrono::seconds(count + 1));
    LyricIndexTracker tracker;
    qint64 step = 0;
    for (auto _ : state) {
        const auto position = std::chrono::milliseconds((step++ * 7919 % count) * 1000 + 500);
        tracker.updateCurrentLyricIndex(&lyrics, 0ms, position);
        benchmark::DoNotOptimize(tracker.currentLyricsIndexNotifier.value());
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_CurrentLineLookup)->RangeMultiplier(10)->Range(100, 1000000)->Complexity();

}  // namespace

BENCHMARK_MAIN();
