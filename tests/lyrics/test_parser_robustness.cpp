// The LRC and TTML parsers on hostile input: truncated, random and huge texts must give a
// sane result (at least one line, ascending starts, ends after starts) in bounded time.

#include "temp_app_dir.h"

#include "lyrics/lrc_parser.h"
#include "lyrics/ttml_parser.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <ctime>

using namespace vestrel;
using namespace std::chrono_literals;

namespace {

// A bound against a parser that runs away on hostile input (work that grows with the square
// of a 10 MB file takes hours), not a speed figure: the benchmarks hold those. It is counted
// in the processor time of this thread, which other programs beside this one stretch less
// than the time on the clock, and is wide enough for a busy machine all the same.
constexpr qint64 kMaxMillis = 60000;

class ThreadTimer {
public:
    ThreadTimer() : m_start(now()) {}
    qint64 elapsed() const { return (now() - m_start) / 1000000; }

private:
    static qint64 now() {
        timespec time{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
        return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
    }
    qint64 m_start;
};

void expectSane(const ParsedLyrics& lyrics) {
    ASSERT_FALSE(lyrics.lines.empty());
    for (size_t i = 0; i < lyrics.lines.size(); ++i) {
        const LyricLine& line = lyrics.lines[i];
        if (i > 0) {
            ASSERT_LE(lyrics.lines[i - 1].start, line.start);
        }
        if (line.end) {
            ASSERT_GT(*line.end, line.start);
        }
    }
}

void checkLrc(const QString& text) {
    const ThreadTimer timer;
    ParsedLyrics lyrics;
    applyLrcParsing(lyrics, splitLyricLines(text), QStringLiteral("none"), QStringLiteral("failed"), 240s);
    expectSane(lyrics);
    (void)activeLyricIndices(lyrics, 60s);
    EXPECT_LT(timer.elapsed(), kMaxMillis) << "LRC of " << text.size() << " characters";
}

// The direct XML reader never accepts what the stream reader refuses, and builds the same
// tree. Returns whether the direct reader took the document.
bool directAgreesWithStreamReader(const QString& text) {
    XmlTree direct;
    const XmlTree::DirectResult result = direct.parseDirect(text);
    if (result == XmlTree::DirectResult::unsure)
        return false;
    XmlTree stream;
    const bool streamOk = stream.parseWithStreamReader(text);
    EXPECT_EQ(streamOk, result == XmlTree::DirectResult::ok) << text.toStdString();
    if (streamOk && result == XmlTree::DirectResult::ok) {
        EXPECT_EQ(direct.toDebugString().toStdString(), stream.toDebugString().toStdString())
            << text.left(300).toStdString();
    }
    return result == XmlTree::DirectResult::ok;
}

void checkTtml(const QString& text) {
    if (text.size() < 100000)
        directAgreesWithStreamReader(text);
    const ThreadTimer timer;
    ParsedLyrics lyrics;
    (void)looksLikeTtml(text);
    applyTtmlParsing(lyrics, text, QStringLiteral("none"), QStringLiteral("failed"), 240s);
    expectSane(lyrics);
    (void)activeLyricIndices(lyrics, 60s);
    EXPECT_LT(timer.elapsed(), kMaxMillis) << "TTML of " << text.size() << " characters";
}

QString randomText(QRandomGenerator& random, int length, const QString& alphabet) {
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text += alphabet[random.bounded(int(alphabet.size()))];
    return text;
}

const QString kLrc = QStringLiteral(
    "[ti:Song]\n[00:01.00]<00:01.00>Hel<00:01.50>lo\n[00:01.00]你好\n[00:03:5]line two[00:04.00]\n"
    "[00:02.00][00:05.00]<00:05.00>a<00:05.10><00:05.20>b\n");

QString ttmlFixture(const char* name) {
    return QString::fromUtf8(test::readAll(test::fixturePath(QStringLiteral("lyrics/") + name)));
}

TEST(ParserRobustness, DirectXmlReaderMatchesTheStreamReader) {
    const char* accepted[] = {
        "<tt/>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tt a='1' b = \"x&amp;y&#x41;&#66;&#9;&#10;\tz\n\"><!-- c --><?pi "
        "data?>"
        "<p>a &lt; b &gt; c &quot;&apos; <![CDATA[raw]]>d<br/> e</p >\n</tt><!-- end -->",
        "<ttm:tt xmlns:ttm=\"m\"><ttm:p ttm:agent=\"v1\" begin=\"1s\">x</ttm:p></ttm:tt>",
        "<tt><p>日本語 😀</p></tt>",
        "<?xml version=\"1.0\"?>\r\n<tt a=\"x\r\ny\rz\">\r\n<p>one\rtwo\r\n&#13;</p>\r\n</tt>\r\n",
    };
    for (const char* doc : accepted)
        EXPECT_TRUE(directAgreesWithStreamReader(QString::fromUtf8(doc))) << doc;
    const char* refusedOrLeft[] = {
        "<tt><p></tt>",
        "<tt></tt><tt/>",
        "<tt a='1' a='2'/>",
        "<tt a='<'/>",
        "<tt>]]></tt>",
        "<tt><!-- a -- b --></tt>",
        "<tt>&nbsp;</tt>",
        "<tt>&#0;</tt>",
        "<tt a=1/>",
        "<tt a='1'b='2'/>",
        "x<tt/>",
        "<tt/>x",
        "<?xml version=\"1.1\"?><tt/>",
        "<?xml version=\"1.0\" encoding=\"GBK\"?><tt/>",
        "<!DOCTYPE tt><tt/>",
        "<tt>\r\n</tt>",
        "<tt><?xml version='1.0'?></tt>",
        "< tt/>",
        "<tt></ tt>",
        "<1tt/>",
        "<tt",
    };
    for (const char* doc : refusedOrLeft)
        directAgreesWithStreamReader(QString::fromUtf8(doc));

    // Random edits of documents: replace, delete, insert, repeat a slice.
    QRandomGenerator random(8);
    const QString alphabet = QStringLiteral("<>/=\"' ?!-:&;#x01AaZ[]_.\t\n\r好😀");
    QStringList docs{ttmlFixture("duet.ttml"), ttmlFixture("translation.ttml")};
    for (const char* doc : accepted)
        docs.append(QString::fromUtf8(doc));
    int taken = 0;
    for (int round = 0; round < 4000; ++round) {
        QString doc = docs[round % docs.size()];
        for (int edits = 0; edits < 1 + round % 3; ++edits) {
            const int at = random.bounded(int(doc.size()));
            const QChar c = alphabet[random.bounded(int(alphabet.size()))];
            switch (random.bounded(4)) {
                case 0:
                    doc[at] = c;
                    break;
                case 1:
                    doc.remove(at, 1);
                    break;
                case 2:
                    doc.insert(at, c);
                    break;
                default:
                    doc.insert(at, doc.mid(random.bounded(int(doc.size())), random.bounded(12)));
            }
        }
        if (directAgreesWithStreamReader(doc))
            ++taken;
    }
    EXPECT_GT(taken, 200);  // the comparison saw many documents the direct reader took
}

TEST(ParserRobustness, TruncatedInputs) {
    for (qsizetype n = 0; n <= kLrc.size(); ++n)
        checkLrc(kLrc.left(n));
    for (const char* name : {"duet.ttml", "translation.ttml"}) {
        const QString doc = ttmlFixture(name);
        for (qsizetype n = 0; n <= doc.size(); ++n) {
            checkTtml(doc.left(n));
            checkTtml(doc.mid(n));
        }
    }
}

TEST(ParserRobustness, RandomInputs) {
    QRandomGenerator random(20261217);
    const QString lrcAlphabet = QStringLiteral("[]<>:.0123456789 a\n\r\t你");
    const QString xmlAlphabet = QStringLiteral("<>/=\"' ?!-:&;#x01.smtpaniegbdr\n好");
    for (int round = 0; round < 300; ++round) {
        checkLrc(randomText(random, 1 + random.bounded(400), lrcAlphabet));
        checkTtml(QStringLiteral("<tt>") + randomText(random, 1 + random.bounded(400), xmlAlphabet));
    }
    // Random edits of valid documents.
    const QString docs[] = {kLrc, ttmlFixture("duet.ttml"), ttmlFixture("translation.ttml")};
    for (int round = 0; round < 300; ++round) {
        QString doc = docs[round % 3];
        for (int edits = 0; edits < 1 + round % 5; ++edits) {
            const qsizetype at = random.bounded(int(doc.size()));
            doc[at] = xmlAlphabet[random.bounded(int(xmlAlphabet.size()))];
        }
        if (round % 3 == 0)
            checkLrc(doc);
        else
            checkTtml(doc);
    }
}

TEST(ParserRobustness, ManyDistinctNames) {
    // Every element and attribute name its own: the table of names keeps growing.
    for (const int count : {33, 70, 1000}) {
        QString doc = QStringLiteral("<tt><p begin=\"1s\">");
        for (int i = 0; i < count; ++i)
            doc += QStringLiteral("<e%1 a%1=\"x\">w</e%1>").arg(i);
        checkTtml(doc + QStringLiteral("</p></tt>"));
    }
}

TEST(ParserRobustness, HugeInputs) {
    // Thousands of tags on one line.
    QString manyTags = QStringLiteral("[00:01.00]");
    for (int i = 0; i < 50000; ++i)
        manyTags += QStringLiteral("<%1:%2.%3>w")
                        .arg(i / 6000 % 100, 2, 10, QChar(u'0'))
                        .arg(i / 100 % 60, 2, 10, QChar(u'0'))
                        .arg(i % 100);
    checkLrc(manyTags);
    checkLrc(QString(200000, u'[') + QStringLiteral("00:01.00]a"));
    checkLrc(QStringLiteral("[00:0").repeated(100000));

    // A 10 MB LRC file of ordinary lines, all at the same few times.
    QString big;
    const QString line = QStringLiteral("[00:%1.00]<00:00.10>some <00:00.20>words <00:00.30>here\n");
    while (big.size() < 10 * 1024 * 1024)
        big += line.arg(big.size() / 70 % 60, 2, 10, QChar(u'0'));
    checkLrc(big);

    // Deep nesting: refused as a document, and fast.
    checkTtml(QStringLiteral("<tt><p begin=\"1s\">") + QStringLiteral("<span>").repeated(200000) + QStringLiteral("x"));
    checkTtml(QStringLiteral("<tt><p begin=\"1s\">") + QStringLiteral("<span>").repeated(100000) + QStringLiteral("x") +
              QStringLiteral("</span>").repeated(100000) + QStringLiteral("</p></tt>"));
    // Nesting within the limit still reads, the innermost span timed.
    {
        const int depth = XmlTree::kMaxDepth - 4;
        const QString doc = QStringLiteral("<tt><body><p begin=\"1s\">") +
                            QStringLiteral("<span begin=\"1s\">").repeated(depth) + QStringLiteral("deep") +
                            QStringLiteral("</span>").repeated(depth) + QStringLiteral("</p></body></tt>");
        ParsedLyrics lyrics;
        applyTtmlParsing(lyrics, doc, QStringLiteral("none"), QStringLiteral("failed"), 240s);
        ASSERT_EQ(lyrics.lines.size(), 1u);
        EXPECT_EQ(lyrics.lines[0].text, "deep");
        ASSERT_EQ(lyrics.lines[0].tokens.size(), 1u);
    }
    // Thousands of spans in one line, and a 10 MB document of many lines.
    QString spans = QStringLiteral("<tt><p begin=\"0s\">");
    for (int i = 0; i < 20000; ++i)
        spans += QStringLiteral("<span begin=\"%1ms\">w </span>").arg(i * 10);
    checkTtml(spans + QStringLiteral("</p></tt>"));
    QString doc = QStringLiteral("<tt xmlns:ttm=\"m\"><body><div>");
    for (int i = 0; doc.size() < 10 * 1024 * 1024; ++i)
        doc +=
            QStringLiteral(
                "<p begin=\"%1s\" ttm:agent=\"v%2\"><span begin=\"%1s\">a</span> <span begin=\"%1.5s\">b</span></p>\n")
                .arg(i % 3000)
                .arg(i % 3);
    checkTtml(doc + QStringLiteral("</div></body></tt>"));
    // Entity expansion is bounded by the reader.
    QString laughs = QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE tt [<!ENTITY a \"aaaaaaaaaa\">");
    for (int i = 1; i < 10; ++i)
        laughs += QStringLiteral("<!ENTITY %1 \"%2\">")
                      .arg(QChar(u'a' + i))
                      .arg(QStringLiteral("&%1;").arg(QChar(u'a' + i - 1)).repeated(10));
    checkTtml(laughs + QStringLiteral("]><tt><p begin=\"1s\">&j;</p></tt>"));
}

}  // namespace
