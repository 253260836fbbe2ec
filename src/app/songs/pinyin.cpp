#include "songs/pinyin.h"

#include <QHash>

#include <cstdint>
#include <cstring>
#include <vector>

namespace vestrel {

namespace pinyin_table {
extern const int kCharacterCount;
extern const int kMaxCodePoint;
extern const char kSyllables[];
extern const char kData[];
}  // namespace pinyin_table

namespace {

constexpr std::uint16_t kNone = 0xFFFF;
// The first code point that has a reading (CJK Extension A starts at U+3400).
constexpr char32_t kFirstHan = 0x3400;
// How many converted texts each thread remembers before it starts over.
constexpr qsizetype kRecentKeys = 8192;

int alphabetValue(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    return c == '+' ? 62 : 63;
}

struct Table {
    std::vector<QLatin1StringView> syllables;
    std::vector<std::uint16_t> byCodePoint;  // index into syllables, kNone for none

    Table() {
        const char* s = pinyin_table::kSyllables;
        while (*s) {
            const char* end = std::strchr(s, ' ');
            const qsizetype length = end ? end - s : qsizetype(std::strlen(s));
            syllables.emplace_back(s, length);
            s += length + (end ? 1 : 0);
        }
        byCodePoint.assign(std::size_t(pinyin_table::kMaxCodePoint) + 1, kNone);
        std::uint32_t cp = 0;
        for (const char* d = pinyin_table::kData; *d;) {
            if (*d == '~') {
                cp = 0;
                for (int k = 1; k <= 4; ++k)
                    cp = (cp << 6) | std::uint32_t(alphabetValue(d[k]));
                d += 5;
            }
            const int index = (alphabetValue(d[0]) << 6) | alphabetValue(d[1]);
            d += 2;
            if (cp < byCodePoint.size() && std::size_t(index) < syllables.size())
                byCodePoint[cp] = std::uint16_t(index);
            ++cp;
        }
    }
};

const Table& table() {
    static const Table instance;
    return instance;
}

}  // namespace

QLatin1StringView pinyinOf(char32_t codePoint) {
    if (codePoint < kFirstHan)
        return {};
    const Table& t = table();
    if (codePoint >= t.byCodePoint.size())
        return {};
    const std::uint16_t index = t.byCodePoint[codePoint];
    return index == kNone ? QLatin1StringView() : t.syllables[index];
}

QString toPinyin(const QString& text) {
    const qsizetype n = text.size();
    const QChar* data = text.constData();
    qsizetype firstHan = 0;
    while (firstHan < n && data[firstHan].unicode() < kFirstHan)
        ++firstHan;
    if (firstHan == n)
        return text;

    // Texts with Chinese recur (an album's title on each of its songs, an artist on all of
    // theirs, the index keys of both): a key made lately on this thread is handed back
    // again, so the records share one string instead of holding a copy each.
    thread_local QHash<QString, QString> recent;
    if (const auto it = recent.constFind(text); it != recent.cend())
        return it.value();
    if (recent.size() >= kRecentKeys)
        recent.clear();

    const Table& t = table();
    QString out;
    out.reserve(n * 3);
    out.append(data, firstHan);
    bool afterSyllable = false;
    for (qsizetype i = firstHan; i < n;) {
        char32_t cp = data[i].unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(cp) && i + 1 < n && data[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(data[i], data[i + 1]);
            width = 2;
        }
        QLatin1StringView syllable;
        if (cp >= kFirstHan && cp < t.byCodePoint.size() && t.byCodePoint[cp] != kNone)
            syllable = t.syllables[t.byCodePoint[cp]];
        const bool isBlank = data[i] == QLatin1Char(' ');
        if (!syllable.isEmpty()) {
            if (!out.isEmpty() && !out.endsWith(QLatin1Char(' ')))
                out.append(QLatin1Char(' '));
            out.append(syllable);
            afterSyllable = true;
        } else {
            if (afterSyllable && !isBlank)
                out.append(QLatin1Char(' '));
            out.append(data + i, width);
            afterSyllable = false;
        }
        i += width;
    }
    out.squeeze();
    recent.insert(text, out);
    return out;
}

}  // namespace vestrel
